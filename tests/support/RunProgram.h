/*
 * Runs a program through the shell with each argument quoted and stdin from /dev/null, sending
 * stdout and stderr to files in a temporary folder. It then reads both files back together with
 * the exit code.
 */
#pragma once
// Runs a program with arguments and collects its exit code, stdout and stderr.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vantrel::test {

struct TRunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // Each quote closes the quoted span, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

inline TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  TTempDir dir;
  std::string command = ShellQuote(program);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command +=
      " >" + ShellQuote(dir.File("out")) + " 2>" + ShellQuote(dir.File("err")) + " </dev/null";
  TRunResult result;
  const int status = std::system(command.c_str());
  // exitCode stays -1 when the program did not exit normally, for example when a signal ended it.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadBytes(dir.File("out"));
  result.err = ReadBytes(dir.File("err"));
  return result;
}

// vantrel-cli of the build tree.
inline TRunResult RunCli(const std::vector<std::string>& args) {
  return RunProgram(std::string(VANTREL_BIN_DIR) + "/vantrel-cli", args);
}

}  // namespace vantrel::test
