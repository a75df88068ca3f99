/*
 * Wraps one SQLite database file. The connection opens on first use, prepared statements are
 * cached by their exact SQL text, and every parameter and result value is text or NULL.
 * TCatalogueTransaction holds a write transaction for its lifetime and rolls it back unless Commit
 * succeeded.
 */
#include "catalogue/CatalogueDb.h"

#include <sqlite3.h>
#include <strings.h>

namespace vantrel {

int TQueryResult::ColumnIndex(std::string_view name) const {
  // The first column whose name matches ignoring case wins; -1 means none matches.
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].size() == name.size() &&
        strncasecmp(columns[i].data(), name.data(), name.size()) == 0)
      return static_cast<int>(i);
  return -1;
}

TDbValue TQueryResult::Value(size_t row, std::string_view column) const {
  const int i = ColumnIndex(column);
  if (i < 0)
    throw ECatalogueError(TCatalogueErrorKind::Request,
                          "Field " + std::string(column) + " not found");
  // A row out of range throws std::out_of_range from at().
  return rows.at(row)[static_cast<size_t>(i)];
}

std::string TQueryResult::Text(size_t row, std::string_view column) const {
  // A NULL field reads as empty text.
  return Value(row, column).value_or("");
}

TCatalogueDb::TCatalogueDb(std::string path) : path_(std::move(path)) {}

TCatalogueDb::~TCatalogueDb() {
  Disconnect();
}

void TCatalogueDb::SetDatabase(std::string path) {
  Disconnect();
  path_ = std::move(path);
}

void TCatalogueDb::Disconnect() {
  // Statements are finalized before closing, because SQLite refuses to close a connection that
  // still has statements.
  for (auto& [text, stmt] : prepared_) sqlite3_finalize(stmt);
  prepared_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void TCatalogueDb::Open() {
  if (db_) return;
  // The catalogue ships with the program: a missing file is an error, never a new empty file.
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing file fails here instead of being created.
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even on failure; its message is taken from there and the
    // handle is closed.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw ECatalogueError(TCatalogueErrorKind::Open, message + ": " + path_);
  }
  // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 2000);
  db_ = db;
}

void TCatalogueDb::Fail() {
  throw ECatalogueError(TCatalogueErrorKind::Statement, sqlite3_errmsg(db_));
}

sqlite3_stmt* TCatalogueDb::Prepare(std::string_view sql) {
  Open();
  std::string key(sql);
  if (auto it = prepared_.find(key); it != prepared_.end()) {
    // A cached statement is reset and its old bindings cleared before reuse.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) !=
      SQLITE_OK)
    Fail();
  prepared_.emplace(std::move(key), stmt);
  return stmt;
}

void TCatalogueDb::Bind(sqlite3_stmt* stmt, const std::vector<TDbValue>& params) {
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
    throw ECatalogueError(TCatalogueErrorKind::Request,
                          "Statement expects " +
                              std::to_string(sqlite3_bind_parameter_count(stmt)) + " values, got " +
                              std::to_string(params.size()));
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    // Parameters bind from index 1. SQLITE_TRANSIENT makes SQLite copy the text, so params need
    // not outlive the call.
    const int rc = params[i]
                       ? sqlite3_bind_text(stmt, index, params[i]->data(),
                                           static_cast<int>(params[i]->size()), SQLITE_TRANSIENT)
                       : sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) Fail();
  }
}

int TCatalogueDb::Execute(std::string_view sql, const std::vector<TDbValue>& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  Bind(stmt, params);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The message is copied first, because the reset may replace it.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    throw ECatalogueError(TCatalogueErrorKind::Statement, message);
  }
  sqlite3_reset(stmt);
  // Counts the rows changed by the latest insert, update or delete on this connection.
  return sqlite3_changes(db_);
}

TQueryResult TCatalogueDb::Query(std::string_view sql, const std::vector<TDbValue>& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  Bind(stmt, params);
  TQueryResult result;
  const int n = sqlite3_column_count(stmt);
  for (int i = 0; i < n; ++i) result.columns.emplace_back(sqlite3_column_name(stmt, i));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<TDbValue> row(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // NULL columns stay empty in the row.
      if (sqlite3_column_type(stmt, i) == SQLITE_NULL) continue;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      row[static_cast<size_t>(i)] =
          std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
    }
    result.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    throw ECatalogueError(TCatalogueErrorKind::Statement, message);
  }
  sqlite3_reset(stmt);
  return result;
}

TCatalogueTransaction::TCatalogueTransaction(TCatalogueDb& db) : db_(db) {
  // "begin immediate" takes the write lock at once, so a conflict fails here, not at the first
  // write.
  db_.Execute("begin immediate");
}

TCatalogueTransaction::~TCatalogueTransaction() {
  // After a successful Commit there is nothing to undo.
  if (!open_) return;
  try {
    db_.Execute("rollback");
  } catch (...) {
    // The transaction is gone already (the database rolled it back itself).
  }
}

void TCatalogueTransaction::Commit() {
  db_.Execute("commit");
  // open_ clears only after commit succeeds, so a failed commit still rolls back in the
  // destructor.
  open_ = false;
}

}  // namespace vantrel
