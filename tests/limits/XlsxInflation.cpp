// Limits of the .xlsx reader against inflation, measured in an optimised build without
// sanitizers: a small package that would inflate a thousandfold fails at once. Each test prints
// what it measured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "workbook/Stream.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/XlsxReader.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

TEST(XlsxInflationLimits, TwoMegabytesThatInflateAThousandfoldFailAtOnce) {
  const std::string bomb = test::InflationBombWorkbook();
  TWorkbookData data;
  TMemoryStream stream(bomb.data(), bomb.size());
  std::string message;
  const auto start = std::chrono::steady_clock::now();
  try {
    TXLSReadXLSX(data).Read(stream);
  } catch (const EXLSError& e) {
    message = e.what();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(message, "ZIP file xl/worksheets/sheet1.xml inflates more than 100-fold");
  std::printf("2 MB package inflating a thousandfold: %.3f s\n", took.count());
  EXPECT_LT(took.count(), 2.0);
}

}  // namespace
}  // namespace vantrel
