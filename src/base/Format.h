#pragma once
// printf-style formatting into a std::string, for the fixed message texts that carry "%s", "%d"
// or "%.4X" placeholders.

#include <string>

namespace vantrel {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vantrel
