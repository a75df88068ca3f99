/*
 * Drives the sales-list import end to end over fixture workbooks, once for the xlsx format and
 * once for xls, through TSalesListImport with scripted dialog answers. Each test then checks the
 * messages shown and the lines left in the invoice sheet's line table, and one test goes on
 * through code assignment and the invoice file export. Every import queues one file answer and one
 * confirm answer before it runs; the confirm answer is the tax-inclusive choice, and its question
 * is the first recorded message. Two further tests cover a file that is no workbook, with the
 * fallback reader switched off, and the LibreOffice fallback, which runs only when soffice is
 * found.
 */
#include <gtest/gtest.h>

#include "base/TextCodec.h"
#include "catalogue/CodeAssignment.h"
#include "invoice/ScriptedDialogs.h"
#include "invoicefile/InvoiceExport.h"
#include "salesimport/LibreOfficeConverter.h"
#include "salesimport/SalesListImport.h"
#include "salesimport/WorkbookReaders.h"
#include "support/Catalogue.h"

namespace vantrel {
namespace {

// Fixture paths lie in the salesimport subfolder of the folder that VANTREL_FIXTURES gives at
// build time.
std::string Fixture(const std::string& name) {
  return std::string(VANTREL_FIXTURES) + "/salesimport/" + name;
}

// Builds the expected closing summary: the "information: " prefix, then the three totals in the
// order given, joined with the same CR LF and full-width spaces, so the comparison with the shown
// message is byte for byte.
std::string Summary(const char* inclusive, const char* exclusive, const char* tax) {
  return std::string("information: 本开票清单合计数\r\n\r\n　含税金额合计：") + inclusive +
         "\r\n不含税金额合计：" + exclusive + "\r\n　　　税额合计：" + tax;
}

// Imports real workbooks end to end through the workbook reader, in both formats.
class WorkbookImportTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Declared before the catalogue so the folder exists when the catalogue file is made in it, and
  // is removed only after the catalogue is destroyed, since members are destroyed in reverse
  // order.
  test::TTempDir dir;
  TCatalogueDb catalogue{test::MakeCatalogue(dir)};
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;
  TWorkbookReaders workbooks;

  // Clears earlier calls so Messages covers this import only, then queues the path and the tax
  // choice as the next answers and imports into the same sheet. Without withFallback the fallback
  // reader is dropped, so a failure of the workbook reader shows instead of being covered by the
  // conversion.
  TImportResult Import(const std::string& path, bool inclusive, bool withFallback = false) {
    dialogs.calls.clear();
    dialogs.fileAnswers.push_back(path);
    dialogs.confirmAnswers.push_back(inclusive);
    TSalesListReaders readers = workbooks.Readers();
    if (!withFallback) readers.fallback = nullptr;
    return TSalesListImport(sheet, dialogs, catalogue, readers).ImportSalesList("/");
  }
  // The test parameter supplies the extension, so each stem names one fixture per format.
  std::string File(const char* stem) { return Fixture(std::string(stem) + "." + GetParam()); }
  // Drops the first message, which is the recorded tax question, so tests compare only what the
  // import reports.
  std::vector<std::string> Messages() {
    auto m = dialogs.Messages();
    m.erase(m.begin());  // the tax question
    return m;
  }
};

TEST_P(WorkbookImportTest, ThreeLinesImportAssignAndExport) {
  // On failure, the message after the tax question is streamed to show why the import stopped.
  ASSERT_EQ(Import(File("three-lines"), true), TImportResult::Completed) << dialogs.Messages()[1];
  // Tax-inclusive totals: 244.25 + 24.75 = 269.00, so the two parts add up to the inclusive total.
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("269.00", "244.25", "24.75")}));
  const TGridTable& t = sheet.LineTable;
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.Text(0, lcCodeName), "钢筋");
  EXPECT_EQ(t.Text(1, lcCodeName), "会议服务");
  EXPECT_EQ(t.Text(1, lcPrice), "");
  EXPECT_EQ(t.Text(2, lcCode), "");

  // The third line has no code: no file.
  const std::string out = dir.File("invoice.xml");
  dialogs.fileAnswers.push_back(out);
  // The export stops at the first line without a classification code, names its row and writes no
  // file.
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/"));
  EXPECT_EQ(dialogs.Messages().back(),
            "plain: 开票清单的第 3 行未填写【税收分类编码】，请在Excel表中填好后再导入！");
  EXPECT_FALSE(std::filesystem::exists(out));

  // The catalogue knows the third goods: the code assignment completes it.
  test::AddGoods(catalogue, {{"MC", "样品赠品"},
                             {"SL", "0.13"},
                             {"SSFLBM", "1090409000000000000"},
                             {"SSFLBMMC", "电线电缆"}});
  dialogs.confirmAnswers.push_back(true);
  // The confirmation queued just before answers the assignment's question; exactly one line
  // receives a code.
  EXPECT_EQ(AssignCodes(catalogue, sheet, dialogs), 1);
  dialogs.fileAnswers.push_back(out);
  ASSERT_TRUE(ExportInvoiceFile(sheet, dialogs, "/"));
  // The export file is GBK, so it is decoded to UTF-8 before it is searched.
  const std::string xml = GbkToUtf8(test::ReadBytes(out));
  EXPECT_NE(xml.find("<Sl>10</Sl>\r\n            <Dj>10</Dj>\r\n            <Je>100</Je>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Sl></Sl>\r\n            <Dj></Dj>\r\n            <Je>100</Je>"),
            std::string::npos);
  EXPECT_NE(xml.find("<Spbm>1090409000000000000</Spbm>"), std::string::npos);
}

TEST_P(WorkbookImportTest, TaxExclusiveTotalsAndTheExactLimit) {
  // Read as tax-exclusive, the same amounts give 269.00 as the exclusive total and 269.00 + 27.55
  // = 296.55 as the inclusive one.
  ASSERT_EQ(Import(File("three-lines"), false), TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("296.55", "269.00", "27.55")}));
  // A list that totals exactly 100000.00 with no tax still completes.
  ASSERT_EQ(Import(File("limit-exact"), false), TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("100000.00", "100000.00", "0.00")}));
}

TEST_P(WorkbookImportTest, RowErrorsStopTheList) {
  // The row error message comes first and the summary of the totals still follows it; the line
  // table keeps two rows.
  EXPECT_EQ(Import(File("rounding"), true), TImportResult::RowError);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "plain: \r\nExcel表的第3行，第6列应该是数字！【金额不该为0】，请参照模板填写。",
                Summary("0.01", "0.01", "0.00")}));
  EXPECT_EQ(sheet.LineTable.RowCount(), 2);
}

TEST_P(WorkbookImportTest, AnEmptyRowEndsTheListAndTellsOfTheLinesBelow) {
  // An empty name at sheet row 3 ends the list: one line is imported, and the warning counts the
  // one data row left below it.
  EXPECT_EQ(Import(File("empty-row"), true), TImportResult::Completed);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"warning: 第3行商品名称为空，其后还有1行数据未导入",
                                      Summary("113.00", "100.00", "13.00")}));
  EXPECT_EQ(sheet.LineTable.RowCount(), 1);
}

// Each parameterized test runs once per extension.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookImportTest, ::testing::Values("xlsx", "xls"));

// Only the error prefix and the presence of some text after it are checked, not the reader's own
// wording.
TEST(WorkbookImport, AFileThatIsNoWorkbookShowsTheReadersMessage) {
  test::TTempDir dir;
  TCatalogueDb catalogue{test::MakeCatalogue(dir)};
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;
  TWorkbookReaders workbooks;
  TSalesListReaders readers = workbooks.Readers();
  readers.fallback = nullptr;
  dialogs.fileAnswers.push_back(dir.Write("notes.xlsx", "just some text, no workbook"));
  dialogs.confirmAnswers.push_back(true);
  EXPECT_EQ(TSalesListImport(sheet, dialogs, catalogue, readers).ImportSalesList("/"),
            TImportResult::FallbackFailed);
  // Two messages: the tax question and the reader's error.
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[1].rfind("error: ", 0), 0u);
  EXPECT_GT(dialogs.Messages()[1].size(), 7u);
  EXPECT_EQ(sheet.LineTable.RowCount(), 0);
}

// The LibreOffice road runs only where LibreOffice is installed; nothing else depends on it.
TEST(WorkbookImport, LibreOfficeReadsWhatTheReaderCannot) {
  if (!FindSoffice()) GTEST_SKIP() << "soffice is not on the PATH";
  test::TTempDir dir;
  TCatalogueDb catalogue{test::MakeCatalogue(dir)};
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;
  TWorkbookReaders workbooks;
  // A CSV file: the reader does not read it, LibreOffice does.
  const std::string csv =
      dir.Write("list.csv",
                "name,model,unit,qty,price,amount,rate,code\n"
                "Steel,,t,,,0.004,0.13,1090409000000000000\nWire,,m,,,113,0.13,\n");
  dialogs.fileAnswers.push_back(csv);
  dialogs.confirmAnswers.push_back(true);
  // The full readers are passed here, fallback included, so the CSV goes through the conversion.
  EXPECT_EQ(TSalesListImport(sheet, dialogs, catalogue, workbooks.Readers()).ImportSalesList("/"),
            TImportResult::Completed);
  // The fallback does not round the amount, so 0.004 is no zero; the code typed as a number keeps
  // its digits.
  const TGridTable& t = sheet.LineTable;
  ASSERT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.Text(0, lcAmount), "0.004");
  EXPECT_EQ(t.Text(0, lcCode), "1090409000000000000");
  EXPECT_EQ(t.Text(0, lcCodeName), "电线电缆");
  EXPECT_EQ(dialogs.EventCount(), 0);
  // Nothing of the conversion is left behind.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(e.path().filename().string().rfind("vantrel-convert-", 0), std::string::npos);
}

}  // namespace
}  // namespace vantrel
