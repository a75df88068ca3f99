#pragma once
// A settings file in the INI profile format: "[Section]" lines and "Key=Value" lines. Sections and
// keys match without regard to case, values are read trimmed and without surrounding quotes, as
// the profile format reads them. Writing changes the value in place (or adds the key at the end
// of its section, or the section at the end of the file) and leaves every other line, comments
// included, as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TIniFile {
 public:
  explicit TIniFile(std::string_view text = {});

  // The file's content; a missing or unreadable file reads as empty, so every key gets its
  // default.
  static TIniFile Load(const std::string& path);

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value as a decimal integer (optional sign); anything else gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);

  std::string Text() const;
  // Writes the file through a temporary file renamed over it, creating its folder when missing.
  // Throws EInOutError.
  void Save(const std::string& path) const;

 private:
  // Index of a section's header line, or npos.
  size_t FindSection(std::string_view section) const;
  // Index of a key's line within the section starting at `header`, or npos.
  size_t FindKey(size_t header, std::string_view key) const;
  // Index after the last non-blank line of the section starting at `header`.
  size_t SectionEnd(size_t header) const;

  std::vector<std::string> lines_;
  std::string lineEnd_ = "\n";
  bool bom_ = false;
};

}  // namespace vantrel
