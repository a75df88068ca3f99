#pragma once
// Creating a catalogue database file: the tables the program uses (qyspbm, ls_qyspbm with their
// seventeen text columns, ssflbm with SPBM and SPMC), the indexes that keep the per-line lookups
// from scanning, and the classification table's rows. Used by the build to make the shipped
// data.dll and by tests to make small catalogues of their own.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

struct TClassificationCode {
  std::string code;  // SPBM
  std::string name;  // SPMC
};

// Creates (or replaces) the file at `path` with empty goods tables and the given codes.
void CreateCatalogueFile(const std::string& path, const std::vector<TClassificationCode>& codes);

// Parses the classification table as CSV (header "SPBM,SPMC", RFC 4180 quoting, UTF-8). Throws
// ECatalogueError (kind Schema) naming the line of a malformed row.
std::vector<TClassificationCode> ParseClassificationCsv(std::string_view csv);

}  // namespace vantrel
