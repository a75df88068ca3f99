#pragma once
// The connection to the catalogue database "data.dll" (SQLite 3): opened by itself at the first
// statement, values always bound as parameters, text in UTF-8 both ways. Statements commit on
// their own unless a TCatalogueTransaction is open. Failures throw ECatalogueError carrying the
// database's own message.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel {

enum class TCatalogueErrorKind {
  Open,       // the database file cannot be opened
  Statement,  // the database refused or failed a statement
  Request,    // a column or a number of values that the statement does not have
  Schema,     // the classification table to build a catalogue from is malformed
  Create,     // the catalogue file cannot be created
};

class ECatalogueError : public EVantrelError {
 public:
  ECatalogueError(TCatalogueErrorKind kind, const std::string& message)
      : EVantrelError(message), kind_(kind) {}
  ECatalogueError(TCatalogueErrorKind kind, const std::string& message, std::exception_ptr cause)
      : EVantrelError(message, std::move(cause)), kind_(kind) {}

  TCatalogueErrorKind Kind() const { return kind_; }

 private:
  TCatalogueErrorKind kind_;
};

// A value bound to a statement or read from a row: nullopt is SQL NULL.
using TDbValue = std::optional<std::string>;

// The rows a query returned, all fetched at once.
struct TQueryResult {
  std::vector<std::string> columns;
  std::vector<std::vector<TDbValue>> rows;

  int ColumnIndex(std::string_view name) const;  // case-insensitive; -1 when absent
  // A named column of a row as text, NULL read as empty text.
  std::string Text(size_t row, std::string_view column) const;
  // The same, keeping NULL apart.
  TDbValue Value(size_t row, std::string_view column) const;
};

class TCatalogueDb {
 public:
  explicit TCatalogueDb(std::string path = {});
  ~TCatalogueDb();
  TCatalogueDb(const TCatalogueDb&) = delete;
  TCatalogueDb& operator=(const TCatalogueDb&) = delete;

  // Setting the path closes an open connection; the next statement opens the new file.
  void SetDatabase(std::string path);
  const std::string& Database() const { return path_; }
  bool Connected() const { return db_ != nullptr; }
  void Disconnect();

  // Runs a statement that returns no rows; the number of rows it changed.
  int Execute(std::string_view sql, const std::vector<TDbValue>& params = {});
  // Runs a query and fetches its rows.
  TQueryResult Query(std::string_view sql, const std::vector<TDbValue>& params = {});

 private:
  friend class TCatalogueTransaction;
  void Open();
  sqlite3_stmt* Prepare(std::string_view sql);
  void Bind(sqlite3_stmt* stmt, const std::vector<TDbValue>& params);
  [[noreturn]] void Fail();

  std::string path_;
  sqlite3* db_ = nullptr;
  // Prepared statements by text, so a statement run once per record is compiled once.
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
};

// A transaction on a connection: Commit() makes it durable; leaving the scope without Commit()
// rolls it back.
class TCatalogueTransaction {
 public:
  explicit TCatalogueTransaction(TCatalogueDb& db);
  ~TCatalogueTransaction();
  TCatalogueTransaction(const TCatalogueTransaction&) = delete;
  TCatalogueTransaction& operator=(const TCatalogueTransaction&) = delete;

  void Commit();

 private:
  TCatalogueDb& db_;
  bool open_ = true;
};

}  // namespace vantrel
