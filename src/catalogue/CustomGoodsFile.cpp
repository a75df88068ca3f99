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
  return 1;
}

// Where the separator begins in the line, found in one pass over it (Knuth-Morris-Pratt): a long
// separator against a long line costs their lengths added, not multiplied. Entry i is true when
// the separator starts at byte i; the table has one entry past the end of the line.
std::vector<bool> SeparatorStarts(std::string_view line, std::string_view separator) {
  std::vector<bool> starts(line.size() + 1);
  const size_t m = separator.size();
  if (m == 0 || m > line.size()) return starts;
  std::vector<size_t> border(m);  // longest proper border of each prefix of the separator
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k && separator[i] != separator[k]) k = border[k - 1];
    if (separator[i] == separator[k]) ++k;
    border[i] = k;
  }
  for (size_t i = 0, k = 0; i < line.size(); ++i) {
    while (k && line[i] != separator[k]) k = border[k - 1];
    if (line[i] == separator[k]) ++k;
    if (k == m) {
      starts[i + 1 - m] = true;
      k = border[k - 1];
    }
  }
  return starts;
}

bool IsBlank(std::string_view line) {
  for (unsigned char ch : line)
    if (ch > 32) return false;
  return true;
}

}  // namespace

std::vector<TCustomGoodsLine> NumberedCustomGoodsLines(std::string_view text) {
  if (size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<TCustomGoodsLine> lines;
  std::string line;
  size_t number = 1;
  auto finish = [&] {
    if (!IsBlank(line)) lines.push_back({number, line});
    line.clear();
    ++number;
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

std::vector<std::string> CustomGoodsLines(std::string_view text) {
  std::vector<std::string> lines;
  for (auto& line : NumberedCustomGoodsLines(text)) lines.push_back(std::move(line.text));
  return lines;
}

std::string CustomGoodsSeparator(std::string_view header) {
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
    if (static_cast<int>(fields.size()) < kCustomGoodsFieldCount) fields.push_back(field);
    field.clear();
  };
  // The walk goes by characters and the separator is whole characters, so a match found at a
  // character's first byte is a match of characters.
  const std::vector<bool> starts = SeparatorStarts(line, separator);
  // Whether the separator follows at byte p; an empty separator follows everywhere.
  auto separatorAt = [&](size_t p) { return separator.empty() || starts[p]; };
  size_t i = 0;
  while (i < line.size()) {
    if (!quoted && !separator.empty() && starts[i]) {
      complete();
      i += separator.size();
      continue;
    }
    const size_t n = CharBytes(static_cast<unsigned char>(line[i]));
    if (line[i] == '"') {
      if (!quoted) {
        quoted = true;
      } else if (separatorAt(i + 1) || i + 1 == line.size()) {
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
  const std::vector<TCustomGoodsLine> lines = NumberedCustomGoodsLines(utf8);
  if (lines.empty() || lines[0].text.find(kHeaderMarker) == std::string::npos) return std::nullopt;
  TCustomGoodsFile file;
  file.separator = CustomGoodsSeparator(lines[0].text);
  if (file.separator.empty()) return std::nullopt;
  for (size_t i = 3; i < lines.size(); ++i) {
    file.records.push_back(SplitCustomGoodsRecord(lines[i].text, file.separator));
    file.lines.push_back(lines[i].number);
  }
  return file;
}

}  // namespace vantrel
