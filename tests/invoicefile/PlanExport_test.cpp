// The invoice file with the rules mode on: several invoices, exact cents, the line flags, and
// the check report before anything is written.

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/TextCodec.h"
#include "invoice/ScriptedDialogs.h"
#include "invoicefile/InvoiceExport.h"
#include "support/PlanSheet.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using test::PlanSheet;
using test::TPlanRow;
using test::TTempDir;

// Collects the written bytes in memory, as in the single-invoice tests.
struct TStringSink : TFileSink {
  std::string bytes;
  void Write(std::string_view piece) override { bytes += piece; }
};

// The plan puts both flour lines in D-1, the rice in D-2 and the service with its deduction of 100
// in D-3. The second flour line gives only a name and a negative amount, yet it is written with
// the first line's rate and code.
TInvoiceSheet FlaggedSheet() {
  TInvoiceSheet sheet = PlanSheet(
      {
          {"面粉", "10", "113", 1130, "0.13", "103011203", "", "", "", "", "25kg", "袋", "MF"},
          {"面粉", "", "", -113},
          {"大米", "", "", 50, "0", "1010101010000000000", "是", "免税", "免税"},
          {"咨询", "", "", 212, "0.06", "3040201010000000000", "", "", "", "100"},
      },
      0, true);
  sheet.buyerName = "甲&乙公司";
  sheet.buyerTaxId = "91110000MA01234567";
  sheet.reviewer = "王五";
  sheet.payee = "赵六";
  sheet.codeVersion = "32.0";
  sheet.splitByRules = true;
  sheet.maxLinesPerInvoice = 2;
  sheet.documentPrefix = "D";
  return sheet;
}

TEST(PlanExport, WritesEveryInvoiceOfThePlan) {
  const TInvoiceSheet sheet = FlaggedSheet();
  // The options repeat the sheet's maxLinesPerInvoice and documentPrefix.
  const TInvoicePlan plan = BuildInvoicePlan(sheet, {2, "D"});
  // Writing is checked only for a plan whose report has no issues.
  ASSERT_EQ(plan.report.Sorted(), std::vector<TCheckIssue>{});
  TStringSink sink;
  // WritePlanInvoiceFile writes straight to the sink, with no check report or dialogs.
  WritePlanInvoiceFile(plan, sheet, sink);
  // Shared by every invoice: & is escaped to &amp; and empty fields are empty elements.
  const std::string header =
      "        <Gfmc>甲&amp;乙公司</Gfmc>\r\n"
      "        <Gfsh>91110000MA01234567</Gfsh>\r\n"
      "        <Gfyhzh></Gfyhzh>\r\n"
      "        <Gfdzdh></Gfdzdh>\r\n"
      "        <Bz></Bz>\r\n"
      "        <Fhr>王五</Fhr>\r\n"
      "        <Skr>赵六</Skr>\r\n"
      "        <Spbmbbh>32.0</Spbmbbh>\r\n";
  // Zsl counts the invoices and Djh joins the prefix and the invoice number. Xh restarts at 1 in
  // each invoice. Amounts are divided by 1 + rate and written with exactly two decimals: 1130/1.13
  // gives 1000.00, 212/1.06 gives 200.00. The code 103011203 is padded with zeros to 19 digits.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
      "<Kp>\r\n"
      "  <Version>2.0</Version>\r\n"
      "  <Fpxx>\r\n"
      "    <Zsl>3</Zsl>\r\n"
      "    <Fpsj>\r\n"
      "      <Fp>\r\n"
      "        <Djh>D-1</Djh>\r\n" +
      header +
      "        <Hsbz>0</Hsbz>\r\n"
      "        <Spxx>\r\n"
      "          <Sph>\r\n"
      "            <Xh>1</Xh>\r\n"
      "            <Spmc>面粉</Spmc>\r\n"
      "            <Ggxh>25kg</Ggxh>\r\n"
      "            <Jldw>袋</Jldw>\r\n"
      "            <Sl>10</Sl>\r\n"
      "            <Dj>100</Dj>\r\n"
      "            <Je>1000.00</Je>\r\n"
      "            <Slv>0.13</Slv>\r\n"
      "            <Spbm>1030112030000000000</Spbm>\r\n"
      "            <Qyspbm>MF</Qyspbm>\r\n"
      "            <Syyhzcbz>0</Syyhzcbz>\r\n"
      "            <Kce>0</Kce>\r\n"
      "            <Lslbz></Lslbz>\r\n"
      "            <Yhzcsm></Yhzcsm>\r\n"
      "          </Sph>\r\n"
      "          <Sph>\r\n"
      "            <Xh>2</Xh>\r\n"
      "            <Spmc>面粉</Spmc>\r\n"
      "            <Ggxh></Ggxh>\r\n"
      "            <Jldw></Jldw>\r\n"
      "            <Sl></Sl>\r\n"
      "            <Dj></Dj>\r\n"
      "            <Je>-100.00</Je>\r\n"
      "            <Slv>0.13</Slv>\r\n"
      "            <Spbm>1030112030000000000</Spbm>\r\n"
      "            <Qyspbm></Qyspbm>\r\n"
      "            <Syyhzcbz>0</Syyhzcbz>\r\n"
      "            <Kce>0</Kce>\r\n"
      "            <Lslbz></Lslbz>\r\n"
      "            <Yhzcsm></Yhzcsm>\r\n"
      "          </Sph>\r\n"
      "        </Spxx>\r\n"
      "      </Fp>\r\n"
      "      <Fp>\r\n"
      "        <Djh>D-2</Djh>\r\n" +
      header +
      "        <Hsbz>0</Hsbz>\r\n"
      "        <Spxx>\r\n"
      "          <Sph>\r\n"
      "            <Xh>1</Xh>\r\n"
      "            <Spmc>大米</Spmc>\r\n"
      "            <Ggxh></Ggxh>\r\n"
      "            <Jldw></Jldw>\r\n"
      "            <Sl></Sl>\r\n"
      "            <Dj></Dj>\r\n"
      "            <Je>50.00</Je>\r\n"
      "            <Slv>0</Slv>\r\n"
      "            <Spbm>1010101010000000000</Spbm>\r\n"
      "            <Qyspbm></Qyspbm>\r\n"
      "            <Syyhzcbz>1</Syyhzcbz>\r\n"
      "            <Kce>0</Kce>\r\n"
      "            <Lslbz>1</Lslbz>\r\n"
      "            <Yhzcsm>免税</Yhzcsm>\r\n"
      "          </Sph>\r\n"
      "        </Spxx>\r\n"
      "      </Fp>\r\n"
      "      <Fp>\r\n"
      "        <Djh>D-3</Djh>\r\n" +
      header +
      "        <Hsbz>2</Hsbz>\r\n"
      "        <Spxx>\r\n"
      "          <Sph>\r\n"
      "            <Xh>1</Xh>\r\n"
      "            <Spmc>咨询</Spmc>\r\n"
      "            <Ggxh></Ggxh>\r\n"
      "            <Jldw></Jldw>\r\n"
      "            <Sl></Sl>\r\n"
      "            <Dj></Dj>\r\n"
      "            <Je>200.00</Je>\r\n"
      "            <Slv>0.06</Slv>\r\n"
      "            <Spbm>3040201010000000000</Spbm>\r\n"
      "            <Qyspbm></Qyspbm>\r\n"
      "            <Syyhzcbz>0</Syyhzcbz>\r\n"
      "            <Kce>100.00</Kce>\r\n"
      "            <Lslbz></Lslbz>\r\n"
      "            <Yhzcsm></Yhzcsm>\r\n"
      "          </Sph>\r\n"
      "        </Spxx>\r\n"
      "      </Fp>\r\n"
      "    </Fpsj>\r\n"
      "  </Fpxx>\r\n"
      "</Kp>\r\n";
  // The whole text must match, so any change in spacing or order fails.
  EXPECT_EQ(GbkToUtf8(sink.bytes), expected);
}

// Each test builds its sheet from FlaggedSheet; there is no shared sheet member.
class PlanExportTest : public ::testing::Test {
 protected:
  TTempDir dir;
  TScriptedDialogs dialogs;
};

// Errors: the report, and neither a save dialog nor a file.
TEST_F(PlanExportTest, ErrorsStopBeforeTheSaveDialog) {
  TInvoiceSheet sheet = FlaggedSheet();
  // Clearing the first row's code makes the report hold an error.
  sheet.LineTable.SetText(0, lcCode, "");
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, dir.Path()));
  ASSERT_EQ(dialogs.reports.size(), 1u);
  // Row index 0 is sheet row 2, below the header, and the code is in column H.
  EXPECT_EQ(dialogs.reports[0].Text(), "[error] 第2行H列：未填写税收分类编码\n");
  // The single call is the report; no save dialog follows.
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(sheet.PlanView.RowCount(), 4);  // the plan is shown all the same
}

// Warnings and notes: the person decides; going on writes the file.
TEST_F(PlanExportTest, WarningsLetThePersonChoose) {
  TInvoiceSheet sheet = FlaggedSheet();
  sheet.LineTable.SetText(0, lcPrice, "120");  // 10 × 120 is not 1130
  const std::string out = dir.File("plan.xml");

  // Declining the report ends the export before the save dialog, so no path needs to be queued.
  dialogs.reportAnswers.push_back(false);
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, dir.Path()));
  EXPECT_FALSE(FileExists(out));

  // Accepting goes on to the save dialog, which takes the queued path.
  dialogs.reportAnswers.push_back(true);
  dialogs.fileAnswers.push_back(out);
  EXPECT_TRUE(ExportInvoiceFile(sheet, dialogs, dir.Path()));
  EXPECT_EQ(dialogs.reports.back().Count(TIssueLevel::Warning), 1);
  EXPECT_NE(GbkToUtf8(ReadFileContents(out)).find("<Zsl>3</Zsl>"), std::string::npos);
  EXPECT_EQ(sheet.invoiceFilePath, out);
  // 1130 - 113 + 50 + 212 is 1279, written with two decimals.
  EXPECT_EQ(sheet.totalInclusive, "1279.00");
}

// The same sheet with the mode off is today's single invoice.
TEST_F(PlanExportTest, ModeOffWritesTheSingleInvoice) {
  TInvoiceSheet sheet = FlaggedSheet();
  // With the mode off, no plan or report is built, and PlanView stays empty.
  sheet.splitByRules = false;
  const std::string out = dir.File("one.xml");
  dialogs.fileAnswers.push_back(out);
  EXPECT_TRUE(ExportInvoiceFile(sheet, dialogs, dir.Path()));
  const std::string xml = GbkToUtf8(ReadFileContents(out));
  EXPECT_NE(xml.find("<Zsl>1</Zsl>"), std::string::npos);
  // The single invoice is numbered 1, with no prefix.
  EXPECT_NE(xml.find("<Djh>1</Djh>"), std::string::npos);
  EXPECT_TRUE(dialogs.reports.empty());
  EXPECT_EQ(sheet.PlanView.RowCount(), 0);
}

}  // namespace
}  // namespace vantrel
