/*
 * Helpers for the command-line dialogs: escaping text onto one line, printing tagged messages to
 * stdout, and taking an option's value from the argument list.
 */
#include "cli/CliDialogs.h"

#include <cstdio>
#include <vector>

namespace vantrel::cli {

std::string CliEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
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
        out += ch;
    }
  }
  return out;
}

void TCliDialogs::Print(const char* kind, std::string_view text) {
  std::printf("[%s] %s\n", kind, CliEscape(text).c_str());
  std::fflush(stdout);
}

bool TCliDialogs::Confirm(const std::string& text) {
  Print("confirm", text);
  return answer(text);
}

// Expects i to index the option; on success i moves onto its value, otherwise i stays unchanged
// and false is returned.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) {
    std::fprintf(stderr, "vantrel-cli: %s needs a value\n", args[i].c_str());
    return false;
  }
  value = args[++i];
  return true;
}

}  // namespace vantrel::cli
