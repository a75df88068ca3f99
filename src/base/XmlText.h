#pragma once
// What XML 1.0 text cannot carry: the control characters below U+0020 other than tab, line feed
// and carriage return. The invoice file and the e-invoice workbook refuse them alike, and name
// them the same way in their messages.

#include <cstdio>
#include <string>
#include <string_view>

namespace vantrel {

inline bool IsXmlControl(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The first such character of the text, or 0 when it has none.
inline unsigned char FirstXmlControl(std::string_view text) {
  for (const char ch : text)
    if (IsXmlControl(static_cast<unsigned char>(ch))) return static_cast<unsigned char>(ch);
  return 0;
}

// "U+0007": a control character as the messages name it.
inline std::string ControlCodeText(unsigned char c) {
  char code[8];
  std::snprintf(code, sizeof code, "U+%04X", c);
  return code;
}

}  // namespace vantrel
