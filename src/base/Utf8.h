#pragma once
// Counting and cutting UTF-8 text by characters, the way field lengths and the invoice file's
// fixed-width codes count them. A character begins at every byte that is not a continuation byte
// (10xxxxxx) and owns the continuation bytes after it, so a cut never splits a character. Bytes
// that are not valid UTF-8 are never dropped: a lead or stray byte counts as a character of its
// own, a stray continuation byte stays with the character before it (before the first character
// it counts for nothing and is kept by every cut).

#include <cstddef>
#include <string_view>

namespace vantrel {

// Number of characters.
size_t Utf8Length(std::string_view utf8);

// The first `count` characters (all of the text when it has fewer).
std::string_view Utf8Prefix(std::string_view utf8, size_t count);

}  // namespace vantrel
