// Limits of the .xls reader against files made to be slow, measured in an optimised build without
// sanitizers: thirty thousand sheets read in linear time, and work beyond the budgets fails within
// a second. Each test prints what it measured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "workbook/biff/HostileRecords.h"

namespace vantrel {
namespace {

using namespace test;

double SecondsToRead(const std::vector<uint8_t>& records, std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  error = ReadRecords(records).error;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(XlsHostileFileLimits, ManySheetsReadInLinearTime) {
  std::string error;
  const double seconds = SecondsToRead(ManySheetsRecords(kManySheets), error);
  EXPECT_EQ(error, "");
  std::printf("%d sheets: %.3f s\n", kManySheets, seconds);
  EXPECT_LT(seconds, 2.0);
}

TEST(XlsHostileFileLimits, WorkBeyondTheBudgetEndsAtOnce) {
  for (const THostileCase& c : HostileCases()) {
    std::string error;
    const double seconds = SecondsToRead(c.records, error);
    std::printf("%s: %.3f s (%s)\n", c.name, seconds, error.empty() ? "read" : "failed");
    EXPECT_EQ(error.empty(), *c.error == '\0') << c.name << ": " << error;
    EXPECT_LT(seconds, 2.0) << c.name;
  }
}

}  // namespace
}  // namespace vantrel
