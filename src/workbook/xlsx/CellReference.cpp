/*
 * Converts between A1 style text and zero-based column and row numbers, and reads ref text into a
 * TCellArea whose corners are put in order.
 */
#include "workbook/xlsx/CellReference.h"

#include <utility>

namespace vantrel {

bool ParseCellReference(std::string_view s, int& col, int& row) {
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && s[i] == '$') ++i;
  int c = 0, letters = 0;
  for (; i < n; ++i) {
    char ch = s[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    if (ch < 'A' || ch > 'Z') break;
    if (++letters > 3) return false;
    // Letters are read in bijective base 26: "XFD" gives 24*676 + 6*26 + 4 = 16384, which becomes
    // column 16383 after the shift below.
    c = c * 26 + (ch - 'A' + 1);
  }
  if (letters == 0) return false;
  if (i < n && s[i] == '$') ++i;
  int r = 0, digits = 0;
  for (; i < n; ++i) {
    const char ch = s[i];
    // Anything after the digits that is not a digit, such as a trailing space, refuses the whole
    // reference.
    if (ch < '0' || ch > '9') return false;
    if (++digits > 7) return false;
    r = r * 10 + (ch - '0');
  }
  if (digits == 0) return false;
  c -= 1;
  r -= 1;
  // Row "0" becomes -1 and is refused here, as is "ZZZ", which gives column 18277.
  if (c < 0 || c > 16383 || r < 0 || r > 1048575) return false;
  col = c;
  row = r;
  return true;
}

bool ParseArea(std::string_view text, TCellArea& area) {
  const size_t colon = text.find(':');
  int c1, r1, c2, r2;
  if (colon == std::string_view::npos) {
    if (!ParseCellReference(text, c1, r1)) return false;
    c2 = c1;
    r2 = r1;
  } else {
    std::string_view first = text.substr(0, colon);
    const size_t bang = first.rfind('!');
    // Only the first corner has its sheet name removed.
    if (bang != std::string_view::npos) first.remove_prefix(bang + 1);
    if (!ParseCellReference(first, c1, r1) || !ParseCellReference(text.substr(colon + 1), c2, r2))
      return false;
  }
  if (c1 > c2) std::swap(c1, c2);
  if (r1 > r2) std::swap(r1, r2);
  area.firstRow = r1;
  area.lastRow = r2;
  area.firstCol = c1;
  area.lastCol = c2;
  return true;
}

std::string CellReferenceText(int col, int row) {
  char letters[4];
  int n = 0;
  // Column 26 starts at c = 27, giving 'A', then c = 1, giving 'A' again; once reversed this is
  // "AA".
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  std::string out;
  while (n > 0) out.push_back(letters[--n]);
  out += std::to_string(row + 1);
  return out;
}

}  // namespace vantrel
