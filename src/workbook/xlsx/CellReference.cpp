#include "workbook/xlsx/CellReference.h"

#include <utility>

namespace vantrel {

bool ParseCellReference(std::string_view s, int& col, int& row) {
  // Every cell of a worksheet passes through here, so the loops stay tight: a letter is found by
  // folding it to lower case and taking its distance from "a" as an unsigned number.
  const char* p = s.data();
  const char* const end = p + s.size();
  if (p < end && *p == '$') ++p;
  const char* const letters = p;
  int c = 0;
  for (; p < end; ++p) {
    const unsigned letter = (static_cast<unsigned char>(*p) | 0x20u) - 'a';
    if (letter > 25) break;
    if (p - letters == 3) return false;  // four letters are past XFD
    c = c * 26 + static_cast<int>(letter) + 1;
  }
  if (p == letters) return false;
  if (p < end && *p == '$') ++p;
  const char* const digits = p;
  int r = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return false;
    if (p - digits == 7) return false;  // eight digits are past 1,048,576
    r = r * 10 + static_cast<int>(digit);
  }
  if (p == digits) return false;
  c -= 1;
  r -= 1;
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
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  std::string out;
  while (n > 0) out.push_back(letters[--n]);
  out += std::to_string(row + 1);
  return out;
}

}  // namespace vantrel
