/*
 * Splits the text of a custom-goods file into a header that names the field separator and a list
 * of records. ParseCustomGoods drives the other functions: CustomGoodsLines yields the non-blank
 * lines, CustomGoodsSeparator reads the separator from the first of them, and
 * SplitCustomGoodsRecord cuts each later record line into fields.
 */
#include "catalogue/CustomGoodsFile.h"

namespace vantrel {
namespace {

constexpr std::string_view kHeaderMarker = "{商品编码}";

// Length in bytes of the UTF-8 character that starts with `lead`.
size_t CharBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Continuation bytes and invalid lead bytes count as one byte, so the scanning loops always move
  // forward.
  return 1;
}

bool IsBlank(std::string_view line) {
  for (unsigned char ch : line)
    if (ch > 32) return false;
  return true;
}

}  // namespace

std::vector<std::string> CustomGoodsLines(std::string_view text) {
  // Everything from the first 0x1A byte on is ignored.
  if (size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  std::string line;
  auto finish = [&] {
    // Lines made only of bytes up to space are never kept, so later indexes count non-blank lines
    // only.
    if (!IsBlank(line)) lines.push_back(line);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\n') {
      finish();
    } else if (ch == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        finish();
        ++i;
      }
      // A CR on its own is dropped.
    } else {
      line += ch;
    }
  }
  finish();
  return lines;
}

std::string CustomGoodsSeparator(std::string_view header) {
  // Collects every character between pairs of double quotes; the header {商品编码}"~~" gives ~~.
  // Stepping by whole characters keeps multi-byte characters intact.
  std::string separator;
  bool inside = false;
  for (size_t i = 0; i < header.size();) {
    const size_t n = CharBytes(static_cast<unsigned char>(header[i]));
    if (header[i] == '"')
      inside = !inside;
    else if (inside)
      separator.append(header.substr(i, n));
    i += n;
  }
  return separator;
}

std::vector<std::string> SplitCustomGoodsRecord(std::string_view line, std::string_view separator) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  auto complete = [&] {
    // Fields past kCustomGoodsFieldCount are dropped.
    if (static_cast<int>(fields.size()) < kCustomGoodsFieldCount) fields.push_back(field);
    field.clear();
  };
  size_t i = 0;
  while (i < line.size()) {
    if (!quoted && !separator.empty() && line.substr(i).starts_with(separator)) {
      complete();
      i += separator.size();
      continue;
    }
    const size_t n = CharBytes(static_cast<unsigned char>(line[i]));
    if (line[i] == '"') {
      if (!quoted) {
        quoted = true;
      } else if (line.substr(i + 1).starts_with(separator) || i + 1 == line.size()) {
        quoted = false;
      } else {
        field += '"';
      }
    } else {
      field.append(line.substr(i, n));
    }
    i += n;
  }
  complete();
  return fields;
}

std::optional<TCustomGoodsFile> ParseCustomGoods(std::string_view utf8) {
  const std::vector<std::string> lines = CustomGoodsLines(utf8);
  if (lines.empty() || lines[0].find(kHeaderMarker) == std::string::npos) return std::nullopt;
  TCustomGoodsFile file;
  file.separator = CustomGoodsSeparator(lines[0]);
  // Rejecting an empty separator also keeps SplitCustomGoodsRecord from being called with one.
  if (file.separator.empty()) return std::nullopt;
  // The two lines after the header are skipped, so records start at the fourth non-blank line.
  for (size_t i = 3; i < lines.size(); ++i)
    file.records.push_back(SplitCustomGoodsRecord(lines[i], file.separator));
  return file;
}

}  // namespace vantrel
