/*
 * Parses the built-in tab-separated attribute text once into a hash map keyed by code, and answers
 * lookups from that map. IsOfficialRate reads an entry's rates text. The map's keys and each
 * entry's text fields are views into the text ClassificationData returns, so that text has to stay
 * alive as long as the map.
 */
#include "invoice/ClassificationTable.h"

#include <string>
#include <unordered_map>

#include "invoice/ClassificationData.h"

namespace vantrel {
namespace {

using TTable = std::unordered_map<std::string_view, TClassificationCode>;

// The next tab- or line-ended field of `text` from `pos`.
std::string_view NextField(std::string_view text, size_t& pos) {
  const size_t end = text.find_first_of("\t\n", pos);
  const size_t stop = end == std::string_view::npos ? text.size() : end;
  const std::string_view field = text.substr(pos, stop - pos);
  // Skips the delimiter. At the end of the text pos becomes size + 1, which ends the loading loop.
  pos = stop + 1;
  return field;
}

TTable LoadTable() {
  const std::string_view text = ClassificationData();
  TTable table;
  size_t pos = text.find('\n') + 1;  // the header line
  while (pos < text.size()) {
    TClassificationCode entry;
    entry.code = NextField(text, pos);
    entry.shortName = NextField(text, pos);
    entry.rates = NextField(text, pos);
    // Only an exact "Y" sets either flag; any other text, empty included, reads as false.
    entry.summary = NextField(text, pos) == "Y";
    entry.inForce = NextField(text, pos) == "Y";
    // emplace leaves the first line of a repeated code in place.
    table.emplace(entry.code, entry);
  }
  return table;
}

}  // namespace

std::optional<TClassificationCode> FindClassificationCode(std::string_view code) {
  // The map is built on the first call only, and later calls reuse it.
  static const TTable table = LoadTable();
  const auto found = table.find(code);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

bool IsOfficialRate(const TClassificationCode& code, TRate rate) {
  if (code.rates.empty()) return true;
  // "13%、9%": percentages with up to three decimals, separated by anything else.
  size_t i = 0;
  while (i < code.rates.size()) {
    // Any non-digit text between rates is skipped. "13%、9%" yields 13 → 130000 and then 9 → 90000.
    // "1.5%" yields 1 × 10000 + 5 × 1000 = 15000, and digits past the third decimal are ignored.
    const size_t start = code.rates.find_first_of("0123456789", i);
    if (start == std::string_view::npos) break;
    const size_t percent = code.rates.find('%', start);
    if (percent == std::string_view::npos) break;
    const std::string_view number = code.rates.substr(start, percent - start);
    const size_t dot = number.find('.');
    int64_t millionths = 0;
    const std::string_view whole = number.substr(0, dot);
    for (char c : whole) millionths = millionths * 10 + (c - '0');
    millionths *= 10'000;  // percent to millionths
    if (dot != std::string_view::npos) {
      int64_t scale = 1'000;
      for (char c : number.substr(dot + 1)) {
        if (scale == 0) break;
        millionths += (c - '0') * scale;
        scale /= 10;
      }
    }
    if (millionths == rate.millionths) return true;
    i = percent + 1;
  }
  return false;
}

}  // namespace vantrel
