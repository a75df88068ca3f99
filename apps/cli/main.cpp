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
  std::fputs("  vantrel-cli COMMAND --help\n", out);
  std::fputs("  vantrel-cli --help\n", out);
}

bool AsksForHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// "vantrel-cli COMMAND --help": the command's usage line and what its flags mean.
void PrintCommandHelp(const TCliCommand& command) {
  std::printf("usage: vantrel-cli %s\n", command.usage.c_str());
  if (!command.help.empty()) std::printf("\n%s", command.help.c_str());
}

}  // namespace
}  // namespace vantrel::cli

int main(int argc, char** argv) {
  using namespace vantrel::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without a command there is nothing to do: a script that forgot its arguments fails.
  if (args.empty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (AsksForHelp(args[0])) {
    PrintUsage(stdout);
    return kExitOk;
  }
  for (const auto& c : CliCommands()) {
    if (c.name != args[0]) continue;
    // Asking for help wins over every other argument, right or wrong.
    if (std::any_of(args.begin() + 1, args.end(), AsksForHelp)) {
      PrintCommandHelp(c);
      return kExitOk;
    }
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
