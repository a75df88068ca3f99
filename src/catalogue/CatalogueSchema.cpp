/*
 * Builds a new catalogue file and reads the classification table that goes into it.
 * ParseClassificationCsv cuts CSV text into lines, checks the header, and turns each later line
 * into a code and a name through SplitCsv. CreateCatalogueFile then replaces the file at a path
 * with an empty one and opens a connection on it. In one transaction it creates both goods tables
 * from kGoodsColumns, ssflbm, three indexes and one ssflbm row per code.
 */
#include "catalogue/CatalogueSchema.h"

#include <cerrno>
#include <cstdio>

#include "base/FileIO.h"
#include "catalogue/CatalogueDb.h"
#include "catalogue/CatalogueStatements.h"

namespace vantrel {
namespace {

// For qyspbm this gives "create table qyspbm (BM TEXT, MC TEXT, ..., BMBBH TEXT)": one TEXT column
// for each entry of kGoodsColumns, in that order.
std::string GoodsTable(const char* name) {
  std::string sql = std::string("create table ") + name + " (";
  for (size_t i = 0; i < sql::kGoodsColumns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += sql::kGoodsColumns[i];
    sql += " TEXT";
  }
  return sql + ")";
}

// Splits one CSV record; quoted fields may hold commas and doubled quotes.
std::vector<std::string> SplitCsv(std::string_view line, size_t lineNo) {
  // Starts with one empty field, so a line without commas yields one field. A quote opens quoting
  // only at the start of a field; anywhere else it is kept as text. For example, a,"b,""c""" gives
  // the fields a and b,"c".
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          fields.back() += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        fields.back() += ch;
      }
    } else if (ch == '"' && fields.back().empty()) {
      quoted = true;
    } else if (ch == ',') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  if (quoted)
    throw ECatalogueError(TCatalogueErrorKind::Schema,
                          "unterminated quote in line " + std::to_string(lineNo));
  return fields;
}

}  // namespace

std::vector<TClassificationCode> ParseClassificationCsv(std::string_view csv) {
  std::vector<TClassificationCode> codes;
  size_t lineNo = 0;
  size_t pos = 0;
  // Lines are split at LF only, so a quoted field cannot span lines; a CR before the LF is dropped
  // below.
  while (pos < csv.size()) {
    size_t end = csv.find('\n', pos);
    if (end == std::string_view::npos) end = csv.size();
    std::string_view line = csv.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fields = SplitCsv(line, lineNo);
    if (lineNo == 1) {
      if (fields.size() < 2 || fields[0] != "SPBM" || fields[1] != "SPMC")
        throw ECatalogueError(TCatalogueErrorKind::Schema,
                              "the first line must be the header SPBM,SPMC");
      continue;
    }
    if (fields.size() < 2 || fields[0].empty())
      throw ECatalogueError(TCatalogueErrorKind::Schema,
                            "line " + std::to_string(lineNo) + " has no code and name");
    codes.push_back({std::move(fields[0]), std::move(fields[1])});
  }
  return codes;
}

void CreateCatalogueFile(const std::string& path, const std::vector<TClassificationCode>& codes) {
  // The result of remove is not checked, so a path with no file yet goes straight on to creation.
  std::remove(path.c_str());
  {
    // An empty file is a valid empty SQLite database; the connection never creates files itself.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
      throw ECatalogueError(
          TCatalogueErrorKind::Create, "cannot create " + path,
          std::make_exception_ptr(EInOutError(TInOutErrorKind::Create, path, errno)));
    std::fclose(f);
  }
  TCatalogueDb db(path);
  // If any statement throws, the transaction leaves scope without Commit and rolls back, leaving
  // only the newly created empty file.
  TCatalogueTransaction transaction(db);
  db.Execute(GoodsTable("qyspbm"));
  db.Execute(GoodsTable("ls_qyspbm"));
  db.Execute("create table ssflbm (SPBM TEXT, SPMC TEXT)");
  // Lookups by name (code assignment, saving) and by code (import) use these.
  db.Execute("create index qyspbm_trim_mc on qyspbm(trim(MC))");
  db.Execute("create index ls_qyspbm_trim_mc on ls_qyspbm(trim(MC))");
  db.Execute("create index ssflbm_spbm on ssflbm(SPBM)");
  for (const auto& c : codes)
    db.Execute("insert into ssflbm(SPBM,SPMC) values(?,?)", {c.code, c.name});
  transaction.Commit();
}

}  // namespace vantrel
