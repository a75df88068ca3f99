#pragma once
// The official goods and services tax classification table as shipped with the program: for
// every code its short name (简称), its VAT rates, whether it is a summary (non-leaf) code that no
// invoice line may carry, and whether it is still in force. The checks before writing an invoice
// look codes up here; the table is built into the program, so the checks never depend on a file.

#include <optional>
#include <string_view>

#include "invoice/Money.h"

namespace vantrel {

struct TClassificationCode {
  std::string_view code;       // 19 digits
  std::string_view shortName;  // 简称, as "*简称*" in front of invoice item names
  std::string_view rates;      // the VAT rates, "13%", "13%、9%", empty for summary codes
  bool summary = false;        // 汇总项
  bool inForce = true;         // 可用状态
};

// The entry of a 19-digit code; nullopt when the table has none.
std::optional<TClassificationCode> FindClassificationCode(std::string_view code);

// True when `rate` is one of the code's rates, or the code names none.
bool IsOfficialRate(const TClassificationCode& code, TRate rate);

}  // namespace vantrel
