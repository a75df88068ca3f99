#pragma once
// Reading the styles part into the style sheet: number formats, fonts, fills, borders, cell-style
// formats, cell formats and the indexed colours, each list in the file's order (a cell's s
// attribute is the position of its format in cellXfs). Named cell styles, differential formats and
// table styles are read over and not kept.

#include "workbook/Stream.h"

namespace vantrel {

class TStyleSheet;
class TXLSErrorManager;

void ReadStyles(TReadStream& stream, TStyleSheet& styles);

}  // namespace vantrel
