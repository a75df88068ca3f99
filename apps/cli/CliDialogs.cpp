/*
 * Prints every dialog message as one escaped "[KIND] TEXT" line on stdout and flushes it at once.
 * Questions take their answer from the answers map, and the check report is printed issue by
 * issue, sorted.
 */
#include "cli/CliDialogs.h"
#include "base/TextEscape.h"

#include <cstdio>
#include <vector>

namespace vantrel::cli {

void TCliDialogs::Print(const char* kind, std::string_view text) {
  std::printf("[%s] %s\n", kind, Escaped(text).c_str());
  std::fflush(stdout);
}

bool TCliDialogs::Confirm(TQuestion question, const std::string& text) {
  Print("confirm", text);
  const auto found = answers.find(question);
  // A question the command set no answer for counts as Yes.
  return found == answers.end() || found->second;
}

bool TCliDialogs::ShowCheckReport(const TCheckReport& report) {
  for (const TCheckIssue& issue : report.Sorted())
    Print(IssueLevelTag(issue.level), issue.Place() + "：" + issue.text);
  return !report.HasErrors();
}

bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) {
    std::fprintf(stderr, "vantrel-cli: %s needs a value\n", args[i].c_str());
    return false;
  }
  value = args[++i];
  return true;
}

}  // namespace vantrel::cli
