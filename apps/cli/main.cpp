// vantrel-cli: the jobs of the Vantrel window without a window, for batches and scripts.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace vantrel::cli {

std::vector<TCliCommand>& CliCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

namespace {

void PrintUsage(FILE* out) {
  std::fputs("Vantrel command-line tool: sales lists to VAT invoice files, without a window.\n\n",
             out);
  std::fputs("usage:\n", out);
  auto commands = CliCommands();
  std::sort(commands.begin(), commands.end(),
            [](const TCliCommand& a, const TCliCommand& b) { return a.name < b.name; });
  for (const auto& c : commands) std::fprintf(out, "  vantrel-cli %s\n", c.usage.c_str());
  std::fputs("  vantrel-cli --help\n", out);
}

}  // namespace
}  // namespace vantrel::cli

int main(int argc, char** argv) {
  using namespace vantrel::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    PrintUsage(stdout);
    return kExitOk;
  }
  for (const auto& c : CliCommands()) {
    if (c.name != args[0]) continue;
    try {
      return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::exception& e) {
      std::fprintf(stdout, "[error] %s\n", e.what());
      return kExitStopped;
    }
  }
  std::fprintf(stderr, "vantrel-cli: unknown command '%s'\n\n", args[0].c_str());
  PrintUsage(stderr);
  return kExitUsage;
}
