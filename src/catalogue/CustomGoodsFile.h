#pragma once
// The custom-goods text file that the invoicing software exports: GBK text, a header line with the
// marker "{商品编码}" and the field separator between double quotes, two more header lines, then
// one goods record per line. Pure parsing; staging and saving live in TCustomGoodsImport.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// At most this many fields of a record have a column; further fields are dropped.
constexpr int kCustomGoodsFieldCount = 17;

// A kept line and where it stands in the file (from 1, blank lines counted, as an editor counts
// lines ended by LF).
struct TCustomGoodsLine {
  size_t number;
  std::string text;
};

// The kept lines of a decoded text: split at LF or CR LF, a CR not followed by LF dropped,
// Ctrl-Z (character 26) ends the text, lines blank after trimming blanks and control characters
// left out. Lines are kept untrimmed.
std::vector<TCustomGoodsLine> NumberedCustomGoodsLines(std::string_view utf8);
// The same lines without their numbers.
std::vector<std::string> CustomGoodsLines(std::string_view utf8);

// The separator of a header line: the characters between each double quote and the next one,
// joined. Empty when there is none.
std::string CustomGoodsSeparator(std::string_view headerLine);

// Splits one record line at the separator; a field in double quotes may contain it. Fields beyond
// the seventeenth are dropped.
std::vector<std::string> SplitCustomGoodsRecord(std::string_view line, std::string_view separator);

struct TCustomGoodsFile {
  std::string separator;
  std::vector<std::vector<std::string>> records;  // one per line from the fourth kept line on
  std::vector<size_t> lines;                      // the line in the file of each record
};

// The parsed file, or nullopt when it is no custom-goods file (no kept line, no marker in the
// first line, or no separator).
std::optional<TCustomGoodsFile> ParseCustomGoods(std::string_view utf8);

}  // namespace vantrel
