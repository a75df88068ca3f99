#pragma once
// The subcommands of vantrel-cli. Each command file registers itself with a static
// TCliCommandRegistrar, so main() needs no list of them.

#include <string>
#include <vector>

namespace vantrel::cli {

// Exit codes shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitStopped = 1;  // a read failed or a message stopped the work
constexpr int kExitUsage = 2;

struct TCliCommand {
  std::string name;
  std::string usage;  // the usage line(s) printed by "vantrel-cli --help"
  int (*run)(const std::vector<std::string>& args);  // args after the command name
  // What the command does and what its flags mean, printed under the usage line by
  // "vantrel-cli COMMAND --help"; each flag on a line of its own, indented by two blanks.
  std::string help = {};
};

std::vector<TCliCommand>& CliCommands();

struct TCliCommandRegistrar {
  explicit TCliCommandRegistrar(TCliCommand command) {
    CliCommands().push_back(std::move(command));
  }
};

}  // namespace vantrel::cli
