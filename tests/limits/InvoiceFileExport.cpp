// Whole-program limits of the invoice file export, measured in an optimised build without
// sanitizers: 100,000 lines are written in well under a second, and the export's memory does not
// grow with the lines (the file is written as it goes, never held whole). Prints what it measured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PeakMemory.h"
#include "invoice/ScriptedDialogs.h"
#include "invoicefile/InvoiceExport.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using test::PeakMemory;
using test::ResetPeakMemory;

constexpr int kLines = 100000;

// A sheet as the import leaves a sales list of `lines` lines, every line complete.
void FillSheet(TInvoiceSheet& sheet, int lines) {
  static const char* const codes[] = {"1080207050000000000", "1090409000000000000",
                                      "3040304010000000000"};
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(lines);
  for (int r = 0; r < lines; ++r) {
    const int q = r % 50 + 1;
    t.SetInteger(r, lcNumber, r + 1);
    t.SetText(r, lcName, "商品" + std::to_string(r + 1));
    t.SetText(r, lcModel, "规格" + std::to_string(r % 17));
    t.SetText(r, lcUnit, "件");
    t.SetText(r, lcQuantity, std::to_string(q));
    t.SetText(r, lcPrice, "11.3");
    t.SetNumber(r, lcAmount, 11.3 * q);
    t.SetText(r, lcRate, "0.13");
    t.SetText(r, lcCode, codes[r % 3]);
    t.SetText(r, lcOwnCode, "P" + std::to_string(r + 1));
  }
  sheet.buyerName = "北京某某贸易有限公司";
  sheet.importEndedNormally = true;
}

TEST(InvoiceFileExport, AHundredThousandLinesAreWrittenFastInConstantMemory) {
  test::TTempDir dir;
  TInvoiceSheet sheet;
  FillSheet(sheet, kLines);
  TScriptedDialogs dialogs;
  const std::string out = dir.File("invoice.xml");
  dialogs.fileAnswers.push_back(out);
  ResetPeakMemory();
  const uint64_t before = PeakMemory();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ExportInvoiceFile(sheet, dialogs, dir.Path()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t growth = PeakMemory() - before;
  std::printf("%d lines (%.1f MB file): written in %.3f s, peak memory grew by %.1f MiB\n", kLines,
              static_cast<double>(std::filesystem::file_size(out)) / 1e6, seconds,
              static_cast<double>(growth) / (1 << 20));
  EXPECT_LT(seconds, 1.0);
  EXPECT_LT(growth, 16u << 20);
}

}  // namespace
}  // namespace vantrel
