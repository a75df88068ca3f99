#pragma once
// Writing the filled batch workbook: the template's worksheet XML with the data rows put in from
// row 4, and the package written again with only those worksheet parts replaced. Every other
// member keeps its compressed bytes as they are; the ZIP records are written by libzip.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct TFilledCell {
  int col = 0;  // from 0
  std::string text;
};
// The cells of one data row, in any order; each column once.
using TFilledRow = std::vector<TFilledCell>;

// First data row of the template's sheets (row 4), from 0.
constexpr int kFirstDataRow = 3;

// The worksheet XML with `rows` as rows 4, 5, ... inside <sheetData>: each cell an inline string
// with the style of its column (`columnStyles`, -1 for none). The template's rows 1 to 3 and
// everything outside <sheetData> stay byte for byte. A template row from row 4 on that a data row
// takes keeps its own attributes (but for its span) and the cells of columns the data row leaves
// empty; template rows below the data stay as they are. Throws EVantrelError when the part has no
// <sheetData> that can be found.
std::string FillWorksheetXml(std::string_view xml, const std::vector<TFilledRow>& rows,
                             const std::vector<int>& columnStyles);

// The template package (`templateBytes`) with the members named in `parts` (archive names, any
// case) replaced by the given bytes, deflated; every other member copied with its compressed data.
// Throws EVantrelError when the template is no archive libzip can read or a member is missing.
std::string BuildFilledWorkbook(const std::string& templateBytes,
                                const std::map<std::string, std::string>& parts);

// The same, written to `path` through a temporary file in its folder that replaces the target
// only when complete (a failure leaves an existing file as it was and no partial one).
void WriteFilledWorkbook(const std::string& path, const std::string& templateBytes,
                         const std::map<std::string, std::string>& parts);

}  // namespace vantrel
