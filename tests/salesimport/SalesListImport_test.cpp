/*
 * Tests of the sales-list import driven through scripted dialogs and an in-memory sheet. Each
 * Import or Run queues one file answer and one answer to the tax question, hands the sheet to the
 * import through a reader lambda, and calls ImportSalesList; the tests then check the result, the
 * messages shown, and the totals and line table left on the invoice sheet. The sheet, dialogs and
 * catalogue live for the whole test, so one import's lines and flags are still there for the next,
 * which several tests use to see what an early end keeps.
 */
#include "salesimport/SalesListImport.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "invoice/ScriptedDialogs.h"
#include "support/Catalogue.h"
#include "support/MemorySheet.h"

namespace vantrel {
namespace {

using test::TCell;
using test::TMemorySheet;
using Rows = std::vector<std::vector<TCell>>;

// Nine header cells, one per column read; used as sheet row 1, so data starts at row 2.
const std::vector<TCell> kHeader = {"商品名称", "规格型号", "计量单位",     "数量",      "单价",
                                    "金额",     "税率",     "税收分类编码", "企业自编码"};

// The message shown after every completed import, with each total given to two decimals.
std::string Summary(const char* inclusive, const char* exclusive, const char* tax) {
  return std::string("information: 本开票清单合计数\r\n\r\n　含税金额合计：") + inclusive +
         "\r\n不含税金额合计：" + exclusive + "\r\n　　　税额合计：" + tax;
}

// r and c are the sheet's 1-based row and column; row 3, column 6 is the amount of the second data
// row.
std::string NumberError(int r, int c, const std::string& message) {
  return "\r\nExcel表的第" + std::to_string(r) + "行，第" + std::to_string(c) + "列应该是数字！【" +
         message + "】，请参照模板填写。";
}

// The confirm question asked on every import; Messages() drops it.
const char* kQuestion =
    "confirm: 开票清单Excel表格中的金额可以是【含税价】或【不含税价】，\r\n\r\n"
    "请问这开票清单中的金额是【含税价】吗？";

class ImportTest : public ::testing::Test {
 protected:
  test::TTempDir dir;
  TCatalogueDb catalogue{test::MakeCatalogue(dir)};
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;
  std::unique_ptr<TMemorySheet> next;          // what the reader gives
  std::unique_ptr<TMemorySheet> nextFallback;  // what the fallback gives (none when null)
  std::string readerFailure;                   // the reader fails with this when not empty

  // Only replaces the sheet the reader gives; the rest of the fixture's state carries on from
  // earlier imports.
  TImportResult Import(const Rows& rows, bool inclusive = true) {
    next = std::make_unique<TMemorySheet>(rows);
    return Run(inclusive);
  }

  TImportResult Run(bool inclusive = true) {
    // Clearing the recorded calls leaves Messages() and Questions() with this import's dialogs
    // only.
    dialogs.calls.clear();
    // The first answer is the picked file; the second answers whether amounts include tax.
    dialogs.fileAnswers.push_back(dir.File("sales.xlsx"));
    dialogs.confirmAnswers.push_back(inclusive);
    TSalesListReaders readers;
    // Moving out of next leaves it null, so each sheet is given once.
    readers.component = [this](const std::string&) -> std::unique_ptr<TSalesListSheet> {
      if (!readerFailure.empty()) throw std::runtime_error(readerFailure);
      return std::move(next);
    };
    // With no nextFallback the fallback reader stays unset.
    if (nextFallback)
      readers.fallback = [this](const std::string&) -> std::unique_ptr<TSalesListSheet> {
        return std::move(nextFallback);
      };
    TSalesListImport import(sheet, dialogs, catalogue, readers);
    return import.ImportSalesList("/read/folder/");
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> m = dialogs.Messages();
    // Only a leading question is dropped; later messages stay in order.
    if (!m.empty() && m.front() == kQuestion) m.erase(m.begin());
    return m;
  }
};

// 113 including 13% tax gives 113 / 1.13 = 100.00 excluding tax and 13.00 tax.
TEST_F(ImportTest, TaxInclusiveAndExclusiveTotals) {
  sheet.invoiceFilePath = "/old.xml";
  EXPECT_EQ(Import({kHeader, {"螺纹钢", "HRB400", "吨", 10.0, 11.3, 113.0, 0.13}}),
            TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("113.00", "100.00", "13.00")}));
  EXPECT_EQ(dialogs.Questions(), std::vector<TQuestion>{TQuestion::AmountsIncludeTax});
  EXPECT_EQ(sheet.totalInclusive, "113.00");
  EXPECT_EQ(sheet.totalExclusive, "100.00");
  EXPECT_EQ(sheet.totalTax, "13.00");
  EXPECT_EQ(sheet.invoiceFilePath, "");
  EXPECT_EQ(sheet.workbookPath, dir.File("sales.xlsx"));
  EXPECT_TRUE(sheet.TaxInclusive);
  const TGridTable& t = sheet.LineTable;
  ASSERT_EQ(t.RowCount(), 1);
  // Numbers are shown without trailing zeros: 10.0 as "10", 113.0 as "113".
  EXPECT_EQ(t.Text(0, lcNumber), "1");
  EXPECT_EQ(t.Text(0, lcQuantity), "10");
  EXPECT_EQ(t.Text(0, lcPrice), "11.3");
  EXPECT_EQ(t.Text(0, lcAmount), "113");
  EXPECT_EQ(t.Text(0, lcRate), "0.13");
  EXPECT_EQ(t.Value(0, lcCode), "");   // inside the area: empty text
  EXPECT_TRUE(t.IsNull(0, lcPolicy));  // beyond the nine columns: null

  // Read as excluding tax, 100 at 13% gives 13.00 tax and 113.00 in total, and the price and
  // amount captions say so.
  EXPECT_EQ(Import({kHeader, {"螺纹钢", "", "", "", "", 100.0, 0.13}}, false),
            TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("113.00", "100.00", "13.00")}));
  EXPECT_FALSE(sheet.TaxInclusive);
  EXPECT_EQ(sheet.LineTable.Caption(lcPrice), "单价(不含税)");
  EXPECT_EQ(sheet.LineTable.Caption(lcAmount), "金额(不含税)");
}

TEST_F(ImportTest, AmountsRoundToCentsAndZeroIsAnError) {
  // 0.005 rounds to 0.01, 0.004 rounds to 0.00 and fails as zero in row 3, and the import stops
  // there, so 丙 is never read.
  EXPECT_EQ(Import({kHeader,
                    {"甲", "", "", "", "", 0.005, 0.0},
                    {"乙", "", "", "", "", 0.004, 0.13},
                    {"丙", "", "", "", "", 1.0, 0.0}}),
            TImportResult::RowError);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"plain: " + NumberError(3, 6, "金额不该为0"),
                                                  Summary("0.01", "0.01", "0.00")}));
  // The totals count only 甲: the failed row is on show but adds nothing to them.
  ASSERT_EQ(sheet.LineTable.RowCount(), 2);  // the failing row stays as the last line
  EXPECT_EQ(sheet.LineTable.Text(0, lcAmount), "0.01");
  EXPECT_EQ(sheet.LineTable.Text(1, lcAmount), "0");
  EXPECT_EQ(sheet.LineTable.Text(1, lcRate), "0.13");
}

TEST_F(ImportTest, TextInNumberColumnsCollectsEveryErrorOfTheRow) {
  // The bad row has two bad cells, and both are reported before the import stops.
  EXPECT_EQ(Import({kHeader,
                    {"甲", "", "", "", "", 50.0, 0.13},
                    {"乙", "", "", "", "", "abc", "13%"},
                    {"丙", "", "", "", "", 1.0, 0.13}}),
            TImportResult::RowError);
  // Both errors of row 3 join into one message in column order; 50 including tax gives 50 / 1.13 =
  // 44.25 and 5.75 tax.
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "plain: " + NumberError(3, 6, "'abc' is not a valid floating point value") +
                    NumberError(3, 7, "'13%' is not a valid floating point value"),
                Summary("50.00", "44.25", "5.75")}));
  EXPECT_EQ(sheet.LineTable.RowCount(), 2);
  EXPECT_TRUE(sheet.LineTable.IsNull(1, lcAmount));
}

TEST_F(ImportTest, ABlankGoodsNameEndsTheListBeforeItsCellsAreChecked) {
  const std::vector<TCell> first = {"甲", "", "", "", "", 113.0, 0.13};
  const std::vector<TCell> cleared(13, "");  // cleared cells that keep their borders
  std::vector<TCell> beyondM(14, " ");       // data only beyond the columns read
  beyondM.back() = "note";
  struct TCase {
    const char* name;
    Rows rows;
    std::vector<std::string> before;  // messages before the summary
  };
  // A blank name, even a space or a tab, ends the list without checking the row's other cells. The
  // warning counts only later rows with data in columns A to M: here 乙 and the row with a code in
  // column I, while empty rows, cleared rows and the row with data only in column N are not
  // counted.
  const TCase cases[] = {
      {"a cleared row under the list", {kHeader, first, {}, cleared}, {}},
      {"a blank name over cells that hold no numbers",
       {kHeader, first, {" ", "", "", "", "", "abc", "13%"}},
       {}},
      {"a blank name with a valid amount, then more lines",
       {kHeader,
        first,
        {"\t", "", "", "", "", 500.0, 0.13},
        {"乙", "", "", "", "", 1.0, 0.0},
        {},
        cleared,
        beyondM,
        {"", "", "", "", "", "", "", "", "1090409000000000000"}},
       {"warning: 第3行商品名称为空，其后还有2行数据未导入"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Import(c.rows), TImportResult::Completed);
    std::vector<std::string> expected = c.before;
    expected.push_back(Summary("113.00", "100.00", "13.00"));
    EXPECT_EQ(Messages(), expected);
    ASSERT_EQ(sheet.LineTable.RowCount(), 1);
    EXPECT_EQ(sheet.LineTable.Text(0, lcName), "甲");
  }
}

// Rows 2 to 6000 give 5999 lines; rows 6002 to 12001 are the 6000 reported as left out.
TEST_F(ImportTest, ABlankNameInALongListCountsTheRowsLeftOut) {
  // 12,000 lines with row 6,001 blank; the sheet declares far more rows than it holds, and the
  // table never holds more than the rows read (two billion lines would not fit).
  Rows rows = {kHeader};
  for (int r = 2; r <= 12001; ++r)
    rows.push_back(r == 6001 ? std::vector<TCell>{}
                             : std::vector<TCell>{"甲", "", "", "", "", 1.0, 0.0});
  next = std::make_unique<TMemorySheet>(rows);
  // The declared area is far larger than the rows held, and the count of rows left out still comes
  // out as 6000.
  next->Area(2000000000, 9);
  EXPECT_EQ(Run(), TImportResult::Completed);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"warning: 第6001行商品名称为空，其后还有6000行数据未导入",
                                      Summary("5999.00", "5999.00", "0.00")}));
  EXPECT_EQ(sheet.LineTable.RowCount(), 5999);
}

TEST_F(ImportTest, ColumnCountRules) {
  // Exactly six columns: no rate, no tax.
  EXPECT_EQ(Import({{"a", "b", "c", "d", "e", "f"}, {"甲", "", "", "", "", 113.0}}),
            TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("113.00", "113.00", "0.00")}));
  EXPECT_TRUE(sheet.LineTable.IsNull(0, lcRate));
  // Twenty columns: only A to M are read, M lands in line column 14.
  std::vector<TCell> wide = {"甲",  "",  "",  "",     "", 10.0, 0.0, "1090409000000000000",
                             "own", "N", "z", "note", "m"};
  for (int i = 0; i < 7; ++i) wide.emplace_back("beyond");
  // The row has thirteen cells in columns A to M and seven beyond; the code's name comes from the
  // catalogue.
  EXPECT_EQ(Import({std::vector<TCell>(20, "h"), wide}), TImportResult::Completed);
  const TGridTable& t = sheet.LineTable;
  EXPECT_EQ(t.Text(0, lcCode), "1090409000000000000");
  EXPECT_EQ(t.Text(0, lcCodeName), "电线电缆");
  EXPECT_EQ(t.Text(0, lcOwnCode), "own");
  EXPECT_EQ(t.Text(0, lcPolicy), "N");
  EXPECT_EQ(t.Text(0, lcDeduction), "m");
  // Five columns: the early warning; the earlier lines stay.
  EXPECT_EQ(Import({{"a", "b", "c", "d", "e"}, {"甲", "", "", "", ""}}),
            TImportResult::EarlyWarning);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"warning: 开票清单的Excel表数据有问题，列数不满6列!"}));
  // The line from the previous import is still there, though the totals were cleared.
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Text(0, lcName), "甲");
  EXPECT_EQ(sheet.totalInclusive, "");  // the totals were cleared
}

// The first import leaves one line; the header-only sheet then gets the warning and that line
// stays.
TEST_F(ImportTest, AHeaderOnlySheetWarnsAndKeepsTheLines) {
  ASSERT_EQ(Import({kHeader, {"甲", "", "", "", "", 1.0, 0.0}}), TImportResult::Completed);
  EXPECT_EQ(Import({kHeader}), TImportResult::EarlyWarning);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"warning: 开票清单的Excel表不满两行，无数据!"}));
  EXPECT_EQ(sheet.LineTable.RowCount(), 1);
  // An empty sheet with no used area also ends with the early warning.
  next = std::make_unique<TMemorySheet>(Rows{});
  EXPECT_EQ(Run(), TImportResult::EarlyWarning);  // a sheet without used area
}

TEST_F(ImportTest, InvoiceLimitComparesTheTotalInCents) {
  const std::string warning =
      "warning: 请注意，这张发票的金额合计数超过了设置的发票开票限额【十万】!";
  // 99999.99 plus 0.01 is exactly 100000.00, which draws no warning; 100000.01 below does.
  Import({kHeader, {"甲", "", "", "", "", 99999.99, 0.0}, {"乙", "", "", "", "", 0.01, 0.0}});
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("100000.00", "100000.00", "0.00")}));
  Import({kHeader, {"甲", "", "", "", "", 100000.01, 0.0}});
  EXPECT_EQ(Messages().back(), warning);
  // With entry 0, 1130 including 13% tax is 1000.00 excluding tax and draws no warning.
  sheet.limitEntry = 0;
  Import({kHeader, {"甲", "", "", "", "", 1130.0, 0.13}});  // 1000.00 excluding tax: no warning
  EXPECT_EQ(Messages().size(), 1u);
  // With entry -1 even 0.01 draws the warning, and the text between the brackets is empty.
  sheet.limitEntry = -1;
  Import({kHeader, {"甲", "", "", "", "", 0.01, 0.0}});
  EXPECT_EQ(Messages().back(),
            "warning: 请注意，这张发票的金额合计数超过了设置的发票开票限额【】!");
  // Invoicing by the rules splits the list under the limit: no warning.
  sheet.splitByRules = true;
  sheet.limitEntry = 2;
  Import({kHeader, {"甲", "", "", "", "", 100000.01, 0.0}});
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("100000.01", "100000.01", "0.00")}));
}

TEST_F(ImportTest, CodesKeepTheirDigitsAndGetTheirNames) {
  // Codes given as numbers come out with all 19 digits, codes given as text are trimmed, and own
  // codes read as numbers lose trailing zeros: 20240101.0 as "20240101", 1.5 as "1.5".
  Import({kHeader,
          {"甲", "", "", "", "", 1.0, 0.0, 1090409000000000000.0, 20240101.0},
          {"乙", "", "", "", "", 1.0, 0.0, " 3040304010000000000 ", 1.5},
          {"丙", "", "", "", "", 1.0, 0.0, "9999999999999999999"},
          {"丁", "", "", "", "", 1.0, 0.0, ""}});
  const TGridTable& t = sheet.LineTable;
  EXPECT_EQ(t.Text(0, lcCode), "1090409000000000000");
  EXPECT_EQ(t.Text(0, lcCodeName), "电线电缆");
  EXPECT_EQ(t.Text(0, lcOwnCode), "20240101");
  EXPECT_EQ(t.Text(1, lcCode), "3040304010000000000");
  EXPECT_EQ(t.Text(1, lcCodeName), "会议服务");
  EXPECT_EQ(t.Text(1, lcOwnCode), "1.5");
  EXPECT_TRUE(t.IsNull(2, lcCodeName));
  EXPECT_TRUE(t.IsNull(3, lcCodeName));
}

// Each code is looked up once per import; a repeated code gets the same name (or none) on every
// line, and the next import sees the table as it is then.
TEST_F(ImportTest, RepeatedCodesGetTheirNamesFromTheTableAsItIsAtEachImport) {
  const Rows rows = {kHeader,
                     {"甲", "", "", "", "", 1.0, 0.0, "1090409000000000000"},
                     {"乙", "", "", "", "", 1.0, 0.0, "9999999999999999999"},
                     {"丙", "", "", "", "", 1.0, 0.0, " 1090409000000000000"},
                     {"丁", "", "", "", "", 1.0, 0.0, "9999999999999999999"}};
  Import(rows);
  const TGridTable& t = sheet.LineTable;
  EXPECT_EQ(t.Text(0, lcCodeName), "电线电缆");
  EXPECT_EQ(t.Text(2, lcCodeName), "电线电缆");
  EXPECT_TRUE(t.IsNull(1, lcCodeName));
  EXPECT_TRUE(t.IsNull(3, lcCodeName));
  // Changes made to the catalogue between imports show in the next import: both lines with each
  // code get the new name.
  catalogue.Execute("update ssflbm set SPMC='电力电缆' where SPBM='1090409000000000000'");
  catalogue.Execute("insert into ssflbm(SPBM, SPMC) values('9999999999999999999', '试验')");
  Import(rows);
  EXPECT_EQ(t.Text(0, lcCodeName), "电力电缆");
  EXPECT_EQ(t.Text(2, lcCodeName), "电力电缆");
  EXPECT_EQ(t.Text(1, lcCodeName), "试验");
  EXPECT_EQ(t.Text(3, lcCodeName), "试验");
}

// Rows 2 to 25 are read, and rows 10 and 20 are the multiples of ten, giving two event calls.
TEST_F(ImportTest, EventsAreProcessedEveryTenthRow) {
  Rows rows = {kHeader};
  for (int i = 0; i < 24; ++i) rows.push_back({"甲", "", "", "", "", 1.0, 0.0});
  Import(rows);  // rows 2 to 25: events at rows 10 and 20
  EXPECT_EQ(dialogs.EventCount(), 2);
  EXPECT_EQ(sheet.LineTable.RowCount(), 24);
  EXPECT_EQ(sheet.LineTable.Text(23, lcNumber), "24");
}

// The stored workbook path does not exist, so the dialog opens in the given folder with no file
// name.
TEST_F(ImportTest, CancelChangesNothingAndTheDialogStartsInTheRightPlace) {
  sheet.workbookPath = "/gone/sales.xlsx";
  dialogs.fileAnswers.push_back(std::nullopt);
  // No readers are needed since the dialog is cancelled before any file is read.
  TSalesListImport import(sheet, dialogs, catalogue, {});
  EXPECT_EQ(import.ImportSalesList("/read/"), TImportResult::Cancelled);
  EXPECT_EQ(sheet.workbookPath, "/gone/sales.xlsx");
  const TFileDialogRequest& r = dialogs.calls.at(0).request;
  EXPECT_EQ(r.title, "导入开票销货清单（Excel表格）");
  EXPECT_EQ(r.filter, "开票清单(Excel表格)|*.xlsx;*.xls|所有文件 (*.*)|*.*");
  EXPECT_EQ(r.initialFolder, "/read/");
  EXPECT_EQ(r.fileName, "");
  // Once the stored path exists, the dialog offers it as the file name and gives no folder.
  const std::string existing = dir.Write("last.xlsx", "x");
  sheet.workbookPath = existing;
  dialogs.fileAnswers.push_back(std::nullopt);
  import.ImportSalesList("/read/");
  EXPECT_EQ(dialogs.calls.at(1).request.fileName, existing);
  EXPECT_EQ(dialogs.calls.at(1).request.initialFolder, "");
}

// The component reader throws and no fallback is set, so its message is shown as an error.
TEST_F(ImportTest, AReaderFailureFallsBackOrEndsWithTheReadersMessage) {
  readerFailure = "The file is not an Excel workbook";
  next = std::make_unique<TMemorySheet>(Rows{});
  // The sheet given to next is never read because the reader throws first.
  EXPECT_EQ(Run(), TImportResult::FallbackFailed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"error: The file is not an Excel workbook"}));

  // The fallback reads without rounding the amount and without processing events.
  Rows rows = {kHeader};
  for (int i = 0; i < 10; ++i) rows.push_back({"甲", "", "", "", "", 0.004, 0.0});
  nextFallback = std::make_unique<TMemorySheet>(rows);
  EXPECT_EQ(Run(), TImportResult::Completed);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Summary("0.04", "0.04", "0.00")}));
  EXPECT_EQ(sheet.LineTable.Text(0, lcAmount), "0.004");
  EXPECT_EQ(dialogs.EventCount(), 0);

  // The fallback's column warning has its own wording, different from the component reader's.
  nextFallback = std::make_unique<TMemorySheet>(Rows{{"a", "b"}, {"甲", "x"}});
  EXPECT_EQ(Run(), TImportResult::EarlyWarning);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"warning: 开票清单的Excel表有问题，列数不满6列!"}));
}

// Only an import that read its whole list lets the lines be exported; any other end leaves the
// lines on show but marks them as not to be exported, and a cancelled dialog changes nothing.
TEST_F(ImportTest, OnlyAnImportThatEndsNormallyMarksTheLinesForExport) {
  // One good line, read as including tax.
  const Rows good = {kHeader, {"甲", "", "", "", "", 1.0, 0.13}};
  const struct {
    const char* what;
    Rows rows;
    const char* readerFailure;
    TImportResult result;
  } cases[] = {
      {"a row error",
       {kHeader, {"甲", "", "", "", "", 1.0, 0.13}, {"乙", "", "", "", "", 0.0, 0.13}},
       "",
       TImportResult::RowError},
      {"fewer than two rows", {kHeader}, "", TImportResult::EarlyWarning},
      {"a file no reader reads",
       {},
       "The file is not an Excel workbook",
       TImportResult::FallbackFailed},
  };
  // Each case starts from a completed import so the flag is set and lines are on show, then the
  // failing import must clear the flag and keep lines visible.
  for (const auto& c : cases) {
    readerFailure.clear();
    ASSERT_EQ(Import(good), TImportResult::Completed);
    EXPECT_TRUE(sheet.importEndedNormally);
    readerFailure = c.readerFailure;
    EXPECT_EQ(Import(c.rows, false), c.result) << c.what;
    EXPECT_FALSE(sheet.importEndedNormally) << c.what;
    EXPECT_GT(sheet.LineTable.RowCount(), 0) << c.what;
  }
  readerFailure.clear();
  ASSERT_EQ(Import(good), TImportResult::Completed);
  // A cancelled dialog leaves the flag as the previous import set it.
  dialogs.fileAnswers.push_back(std::nullopt);
  TSalesListImport(sheet, dialogs, catalogue, {}).ImportSalesList("/read/folder/");
  EXPECT_TRUE(sheet.importEndedNormally);
}

}  // namespace
}  // namespace vantrel
