/*
 * Holds an INI text as a list of lines with their line ends removed. It also remembers whether the
 * text began with the three-byte prefix and whether it used CRLF, so Text writes it back in the
 * same form. FindSection, FindKey and SectionEnd locate lines by index. Value and the Read methods
 * use the first two, and WriteString uses all three to edit one line or insert one. Save creates
 * the folder when missing and writes the whole text through WriteFileAtomically.
 */
#include "invoice/IniFile.h"

#include <filesystem>

#include "base/FileIO.h"

namespace vantrel {
namespace {

constexpr size_t npos = std::string::npos;

std::string_view Trim(std::string_view s) {
  // Only spaces, tabs and carriage returns are stripped.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Case folding covers ASCII letters only; bytes of any other character must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The name of a "[Name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  // Text after the first closing bracket is ignored, so "[A] ; x" names A, and "[]" gives an empty
  // name.
  const size_t close = line.find(']');
  if (close == npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == ';';
}

}  // namespace

TIniFile::TIniFile(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = true;
    text.remove_prefix(3);
  }
  // A single CRLF anywhere makes every line written back end in CRLF.
  if (text.find("\r\n") != npos) lineEnd_ = "\r\n";
  size_t start = 0;
  // A final newline ends the loop without adding an empty last line. Text appends the line end
  // after every line, so such a file round-trips, and a file without a final newline gains one.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

TIniFile TIniFile::Load(const std::string& path) {
  try {
    return TIniFile(ReadFileContents(path));
  } catch (const EInOutError&) {
    // Only read failures become an empty file; other exceptions pass through.
    return TIniFile();
  }
}

size_t TIniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    // The first header with that name wins, so a repeated section later in the file is never read
    // or written.
    if (name && SameText(*name, section)) return i;
  }
  return npos;
}

size_t TIniFile::FindKey(size_t header, std::string_view key) const {
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i];
    // A key search stops at the next header and skips comment lines.
    if (SectionName(line)) break;
    if (IsComment(line)) continue;
    const size_t eq = line.find('=');
    if (eq != npos && SameText(Trim(line.substr(0, eq)), key)) return i;
  }
  return npos;
}

size_t TIniFile::SectionEnd(size_t header) const {
  size_t end = header + 1;
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i])) break;
    // Trailing blank lines are left outside the section, so a new key goes before the blank lines
    // that part it from the next one. For example, a header at 3, "a=1" at 4, a blank at 5 and
    // "[B]" at 6 gives 5.
    if (!Trim(lines_[i]).empty()) end = i + 1;
  }
  return end;
}

std::optional<std::string> TIniFile::Value(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == npos) return std::nullopt;
  const size_t at = FindKey(header, key);
  if (at == npos) return std::nullopt;
  const std::string_view line = lines_[at];
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  // Quotes are removed only when the same quote character opens and closes the value. 'x' gives x,
  // while "x' stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return Value(section, key).value_or(std::string(defaultValue));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const auto value = Value(section, key);
  if (!value || value->empty()) return defaultValue;
  size_t i = 0;
  bool negative = false;
  if ((*value)[0] == '-' || (*value)[0] == '+') {
    negative = (*value)[0] == '-';
    i = 1;
  }
  if (i == value->size()) return defaultValue;
  long long number = 0;
  for (; i < value->size(); ++i) {
    const char ch = (*value)[i];
    if (ch < '0' || ch > '9') return defaultValue;
    number = number * 10 + (ch - '0');
    // Stopping past 2147483648 keeps the long long from overflowing while still letting
    // "-2147483648" through. An unsigned "2147483648" is then rejected by the check below.
    if (number > 2147483648LL) return defaultValue;
  }
  if (negative) number = -number;
  if (number > 2147483647LL) return defaultValue;
  return static_cast<int>(number);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break inside a value would start a new line of the file; it becomes a blank.
  std::string clean(value);
  for (char& ch : clean)
    if (ch == '\r' || ch == '\n') ch = ' ';
  size_t header = FindSection(section);
  if (header == npos) {
    // A blank line separates a new section from any non-blank text before it.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    // Built by appending: GCC 12 at -O3 warns falsely about "[" + std::string(...).
    std::string title = "[";
    title.append(section).append("]");
    lines_.push_back(std::move(title));
    header = lines_.size() - 1;
  }
  const size_t at = FindKey(header, key);
  if (at != npos) {
    const std::string& line = lines_[at];
    // Text up to and including '=' is kept, so the key's own spelling and the spacing around it
    // stay.
    lines_[at] = line.substr(0, line.find('=') + 1) + clean;
    return;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)),
                std::string(key) + "=" + clean);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Text() const {
  std::string text = bom_ ? "\xEF\xBB\xBF" : "";
  for (const auto& line : lines_) text += line + lineEnd_;
  return text;
}

void TIniFile::Save(const std::string& path) const {
  const std::string folder = ExtractFilePath(path);
  if (!folder.empty() && !DirectoryExists(folder)) {
    std::error_code ec;
    // Creation errors are caught into ec and are not reported here.
    std::filesystem::create_directories(folder, ec);
  }
  WriteFileAtomically(path, Text());
}

}  // namespace vantrel
