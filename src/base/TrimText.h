#pragma once
// Trimming as the program does it everywhere: every character up to and including the space
// (blanks and control characters) goes at both ends.

#include <string>
#include <string_view>

namespace vantrel {

inline std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

inline std::string TrimText(std::string_view s) {
  return std::string(TrimView(s));
}

}  // namespace vantrel
