#pragma once
// What an .xls workbook's style tables hold before its own records come: the built-in number
// formats (ids 0 to 49), the default colour palette, and the numbering of fonts.

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class TStyleSheet;

// Texts of the built-in number formats by id (0 to 49); empty where an id has none.
const std::vector<std::string>& BiffBuiltInNumberFormats();

// The 64 default indexed colours as ARGB.
const std::vector<uint32_t>& BiffDefaultPalette();

// Puts the default font (the one before the first FONT record), the built-in number formats and
// a first fill and border into a fresh style sheet.
void BiffPrepareStyleSheet(TStyleSheet& styles);

// The font-list index of a font number as XF records and string runs give it: the numbers skip
// 4, and the list begins with the default font. -1 when there is no such font.
int BiffFontIndex(const TStyleSheet& styles, int fontNumber);

}  // namespace vantrel
