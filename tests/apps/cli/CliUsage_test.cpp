// The usage texts of vantrel-cli: the whole list, and the help of one command.

#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace vantrel {
namespace {

using test::RunCli;

TEST(CliUsage, WithoutArgumentsTheUsageIsAnError) {
  const auto r = RunCli({});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("  vantrel-cli invoice WORKBOOK -o OUT.xml"), std::string::npos) << r.err;

  // Asked for, the same list goes to stdout.
  const auto asked = RunCli({"--help"});
  EXPECT_EQ(asked.exitCode, 0);
  EXPECT_EQ(asked.out, r.err);
  EXPECT_EQ(asked.err, "");
}

TEST(CliUsage, EveryCommandHasItsOwnHelp) {
  struct TCase {
    std::vector<std::string> args;
    const char* usage;  // the first line of the help
    const char* flag;   // a flag the help explains
  };
  const TCase cases[] = {
      {{"invoice", "--help"}, "usage: vantrel-cli invoice WORKBOOK -o OUT.xml", "--assign-codes"},
      // Whatever else stands on the command line, even a workbook that does not exist.
      {{"invoice", "/no/such.xlsx", "-o", "/no/x.xml", "--bogus", "--help"},
       "usage: vantrel-cli invoice WORKBOOK",
       "--tax-exclusive"},
      {{"einvoice", "--help"},
       "usage: vantrel-cli einvoice WORKBOOK -o OUT.xlsx --template FILE",
       "--invoice-type"},
      {{"invoice", "--help"}, "usage: vantrel-cli invoice WORKBOOK", "--max-lines"},
      {{"goods", "-h"}, "usage: vantrel-cli goods GOODSFILE", "--keep-existing"},
      {{"catalogue", "--help"}, "usage: vantrel-cli catalogue [--catalogue FILE]", "--catalogue"},
      {{"dump", "--help"},
       "usage: vantrel-cli dump [--sheet N | --all] [--count] WORKBOOK",
       "--count"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << r.err;
    EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(std::string("\n  ") + c.flag), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // An unknown command stays a usage error.
  EXPECT_EQ(RunCli({"bogus", "--help"}).exitCode, 2);
}

}  // namespace
}  // namespace vantrel
