#pragma once
// Text on one output line: backslash, TAB, LF and CR written as \\, \t, \n and \r, so a line
// holds one record and TAB separates fields (dump output, the CLI's message lines).

#include <string>
#include <string_view>

namespace vantrel {

void AppendEscaped(std::string_view text, std::string& out);
std::string Escaped(std::string_view text);

}  // namespace vantrel
