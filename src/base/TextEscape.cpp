/*
 * Escapes text for one output line by doubling backslashes and writing TAB, LF and CR as
 * two-character sequences.
 */
#include "base/TextEscape.h"

namespace vantrel {

void AppendEscaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Every other byte, UTF-8 bytes included, is copied unchanged.
        out.push_back(c);
        break;
    }
  }
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(text, out);
  return out;
}

}  // namespace vantrel
