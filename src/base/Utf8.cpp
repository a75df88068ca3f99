#include "base/Utf8.h"

namespace vantrel {
namespace {

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the character after `pos` begins: past the continuation bytes that follow it.
size_t SkipContinuations(std::string_view utf8, size_t pos) {
  while (pos < utf8.size() && IsContinuation(utf8[pos])) ++pos;
  return pos;
}

}  // namespace

size_t Utf8Length(std::string_view utf8) {
  size_t count = 0;
  for (char byte : utf8) count += !IsContinuation(byte);
  return count;
}

std::string_view Utf8Prefix(std::string_view utf8, size_t count) {
  size_t end = SkipContinuations(utf8, 0);
  for (; count > 0 && end < utf8.size(); --count) end = SkipContinuations(utf8, end + 1);
  return utf8.substr(0, end);
}

}  // namespace vantrel
