#pragma once
// The shipped classification attributes (resources/ssflbm-attributes.tsv) built into the program:
// a header line, then one line per code with the tab-separated fields SPBM, SPBMJC, ZZSSL, HZX and
// KYZT.

#include <string_view>

namespace vantrel {

std::string_view ClassificationData();

}  // namespace vantrel
