/*
 * Maps each TQuestion to its English name for logs and test output; a value outside the listed
 * enumerators falls out of the switch and gives "?".
 */
#include "invoice/UserDialogs.h"

namespace vantrel {

const char* QuestionName(TQuestion question) {
  switch (question) {
    case TQuestion::AmountsIncludeTax:
      return "AmountsIncludeTax";
    case TQuestion::AssignCodes:
      return "AssignCodes";
    case TQuestion::SaveCustomGoods:
      return "SaveCustomGoods";
    case TQuestion::SaveGoodsWithCodeProblems:
      return "SaveGoodsWithCodeProblems";
    case TQuestion::ExcelVersion:
      return "ExcelVersion";
  }
  return "?";
}

}  // namespace vantrel
