#pragma once
// The line flags of the sales list's columns J to M: whether a preferential policy applies
// (Syyhzcbz), the zero-rate mark (Lslbz), the policy text (Yhzcsm) and the deduction of margin
// taxation (Kce), read from what the seller typed and checked against each other and the rate.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/CheckReport.h"
#include "invoice/Money.h"

namespace vantrel {

struct TLineFlags {
  bool policy = false;       // Syyhzcbz: 1 when a preferential policy applies
  std::string zeroRateMark;  // Lslbz: "" or "0" to "3"
  std::string policyText;    // Yhzcsm: empty or one of PolicyTexts()
  int64_t deduction = 0;     // Kce in cents; not 0 makes the line margin taxation

  bool operator==(const TLineFlags&) const = default;
};

// The official policy texts, in one table.
const std::vector<std::string_view>& PolicyTexts();

struct TFlagTexts {
  std::string_view policy;      // J
  std::string_view zeroRate;    // K
  std::string_view policyText;  // L
  std::string_view deduction;   // M
};

// Reads the flags of the line at `sheetRow` and adds to the report what is wrong with them: a
// text that is none of the accepted forms, a zero-rate mark set although the rate is not 0 (or
// missing although it is), marks 0 to 2 without the policy flag, mark 3 with it, the policy flag
// without a policy text from the table, and a policy text without the flag.
TLineFlags ReadLineFlags(const TFlagTexts& texts, TRate rate, int sheetRow, TCheckReport& report);

}  // namespace vantrel
