// Error codes of error cells and error results, and their texts.

#include <iterator>
#include <string_view>

#include "workbook/CellStore.h"

namespace vantrel {

// A code outside the table falls back to the first, generic entry.
const char* ErrorText(uint8_t code) {
  static const char* const kTexts[] = {"_ERROR_ERROR_", "#NULL!", "#DIV/0!",
                                       "#VALUE!",       "#REF!",  "#NAME?",
                                       "#NUM!",         "#N/A",   "#GETTING_DATA"};
  return code < std::size(kTexts) ? kTexts[code] : kTexts[0];
}

// Maps the error bytes of .xls records to the store's own codes; any other byte becomes ceError.
uint8_t ErrorCodeFromXls(uint8_t b) {
  switch (b) {
    case 0x00:
      return ceNull;
    case 0x07:
      return ceDiv0;
    case 0x0F:
      return ceValue;
    case 0x17:
      return ceRef;
    case 0x1D:
      return ceName;
    case 0x24:
      return ceNum;
    case 0x2A:
      return ceNA;
    default:
      return ceError;
  }
}

// The loop starts at 1, so the generic text of code 0 never matches; unknown text gives -1.
int ErrorCodeFromText(std::string_view text) {
  for (uint8_t c = 1; c <= ceGettingData; ++c)
    if (text == ErrorText(c)) return c;
  return -1;
}

}  // namespace vantrel
