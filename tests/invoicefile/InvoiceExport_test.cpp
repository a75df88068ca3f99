/*
 * Checks how an invoice sheet's lines and buyer fields become a GBK-encoded XML invoice file.
 * Helpers fill TInvoiceSheet.LineTable the way a finished import leaves it. The tests then either
 * call WriteInvoiceFile into an in-memory sink and decode the bytes to UTF-8 for matching, or call
 * ExportInvoiceFile. ExportInvoiceFile takes its path from the next queued
 * TScriptedDialogs.fileAnswers entry and reports through dialogs.Messages(). The tests fix which
 * inputs stop the export and what each message says. They also check that a stopped export leaves
 * the target file and invoiceFilePath as they were.
 */
#include "invoicefile/InvoiceExport.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/TextCodec.h"
#include "invoice/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using test::TTempDir;

// One row of input for AddLines: each text member is copied into its column only when non-null,
// while amount is always stored as a number.
struct TLine {
  const char* name;
  const char* model;  // nullptr leaves the cell null
  const char* unit;
  const char* quantity;
  const char* price;
  double amount;
  const char* rate;
  const char* code;
  const char* ownCode;
};

// Lines as an import that ended normally leaves them.
void AddLines(TInvoiceSheet& sheet, const std::vector<TLine>& lines) {
  // Set before filling, because ExportInvoiceFile refuses a sheet whose import did not end
  // normally before it asks for a path.
  sheet.importEndedNormally = true;
  TGridTable& t = sheet.LineTable;
  // Rows are addressed by index in the loop, so the table is sized to the list first.
  t.SetRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < t.RowCount(); ++r) {
    const TLine& l = lines[static_cast<size_t>(r)];
    // A null text leaves the cell untouched, so a nullptr member gives a null cell while "" gives
    // an empty text cell.
    auto put = [&](int col, const char* text) {
      if (text) t.SetText(r, col, text);
    };
    t.SetInteger(r, lcNumber, r + 1);
    put(lcName, l.name);
    put(lcModel, l.model);
    put(lcUnit, l.unit);
    put(lcQuantity, l.quantity);
    put(lcPrice, l.price);
    t.SetNumber(r, lcAmount, l.amount);
    put(lcRate, l.rate);
    put(lcCode, l.code);
    put(lcOwnCode, l.ownCode);
  }
}

// Collects what is written, in memory.
struct TStringSink : TFileSink {
  std::string bytes;
  // Each piece is appended in order, so bytes ends as the whole output.
  void Write(std::string_view piece) override { bytes += piece; }
};

// The invoice file of a sheet as UTF-8 text.
std::string InvoiceXml(const TInvoiceSheet& sheet) {
  TStringSink sink;
  // Success is 0; ALineWithoutCodeStopsTheExportAndKeepsTheOldFile sees 3 when the third line
  // lacks its code, so a nonzero result names the 1-based line.
  EXPECT_EQ(WriteInvoiceFile(sheet, sink), 0);
  // The sink holds GBK bytes; converting them lets tests search with this source's UTF-8 literals.
  return GbkToUtf8(sink.bytes);
}

// The sheet of the fixture complete-invoice.xml.
void FillCompleteInvoice(TInvoiceSheet& sheet) {
  // The name carries & and <, which XML must escape, so the byte comparison with the fixture
  // covers escaping.
  sheet.buyerName = "A&B<贸易>有限公司";
  sheet.buyerTaxId = "91110000MA01234567";
  sheet.buyerBankAccount = "工商银行北京分行 6222020000000000";
  sheet.buyerAddressPhone = "北京市海淀区 010-12345678";
  sheet.reviewer = "王五";
  sheet.payee = "赵六";
  sheet.codeVersion = "32.0";
  sheet.TaxInclusive = true;
  // The rows cover a code padded with spaces, a model with quotes, null model, unit and quantity,
  // an empty price, a 23-digit code, a name of only spaces and a line after it; the fixture fixes
  // how each comes out.
  AddLines(sheet,
           {{"螺纹钢", "HRB400 \"Φ12\"", "吨", "10", "11.3", 113, "0.13", " 1080207050000000000 ",
             "LWG"},
            {"会议服务", nullptr, nullptr, nullptr, "50", 106, "0.06", "3040304", nullptr},
            {"面粉", "25kg", "袋", "3", "", 100, "0.09", "12345678901234567890123", "MF-01"},
            {"  ", nullptr, nullptr, "1", "1", 1, "0.13", nullptr, nullptr},
            {"after the blank name", nullptr, nullptr, "1", "1", 1, "0.13", nullptr, nullptr}});
}

// Each test gets a fresh temporary folder, sheet and scripted dialogs.
class ExportTest : public ::testing::Test {
 protected:
  TTempDir dir;
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;

  // Queues path as the save dialog's answer, then exports; the last argument is the folder offered
  // when the sheet's earlier file path gives none.
  bool ExportTo(const std::string& path) {
    dialogs.fileAnswers.push_back(path);
    return ExportInvoiceFile(sheet, dialogs, "/write/folder/");
  }
};

TEST_F(ExportTest, CompleteInvoiceMatchesTheFixtureByteForByte) {
  FillCompleteInvoice(sheet);
  const std::string out = dir.File("invoice.xml");
  ASSERT_TRUE(ExportTo(out));
  const std::string expected =
      test::ReadBytes(std::string(VANTREL_FIXTURES) + "/invoicefile/complete-invoice.xml");
  // An empty expected text would make the comparison say nothing, so the test stops here.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(test::ReadBytes(out), expected);
  // Chinese text is GBK in the file: 螺纹钢 is C2DD CEC6 B8D6.
  EXPECT_NE(expected.find("\xC2\xDD\xCE\xC6\xB8\xD6"), std::string::npos);
  // A successful export records the written path, which InvoiceSaveRequest later uses for its
  // folder.
  EXPECT_EQ(sheet.invoiceFilePath, out);
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "information: " + out +
                "\r\n文件导出成功！\r\n\r\n请在开票软件中导入该.xml文件并开具发票。"}));
}

// With TaxInclusive false, price and amount pass through unchanged apart from number formatting:
// "3.50" is written 3.5 and 12.5 stays 12.5.
TEST_F(ExportTest, TaxExclusiveAmountsKeepTheirDigits) {
  sheet.TaxInclusive = false;
  AddLines(sheet, {{"甲", nullptr, nullptr, "4", "3.50", 12.5, "0.13", "1", nullptr},
                   {"乙", nullptr, nullptr, "1", "113", 113, "0", "1", nullptr}});
  const std::string xml = InvoiceXml(sheet);
  // The search includes the line break and indentation, so Dj and Je must be adjacent.
  EXPECT_NE(xml.find("<Dj>3.5</Dj>\r\n            <Je>12.5</Je>"), std::string::npos);
  // A rate of "0" is written as 0 and the amount 113 is not divided.
  EXPECT_NE(xml.find("<Je>113</Je>\r\n            <Slv>0</Slv>"), std::string::npos);
}

// On a fresh sheet price and amount are divided by 1 + rate: 11.3/1.13 is 10, 1/1.13 is
// 0.884955752212389381, and 0.0000013/1.3 is written in exponent form as 1E-6 while
// 0.0000884955752212389381 stays positional.
TEST_F(ExportTest, GeneralNumbersOfQuotients) {
  const struct {
    const char* price;
    double amount;
    const char* rate;
    const char* dj;
    const char* je;
  } cases[] = {{"11.3", 113, "0.13", "10", "100"},
               {"1", 1, "0.13", "0.884955752212389381", "0.884955752212389381"},
               {"-11.3", -113, "0.13", "-10", "-100"},
               {"0.0000113", 0.0001, "0.13", "0.00001", "0.0000884955752212389381"},
               {"0.0000013", 1, "0.3", "1E-6", "0.769230769230769231"}};
  for (const auto& c : cases) {
    TInvoiceSheet s;
    AddLines(s, {{"x", nullptr, nullptr, "1", c.price, c.amount, c.rate, "1", nullptr}});
    const std::string xml = InvoiceXml(s);
    // Streaming xml prints the whole output when a case fails.
    EXPECT_NE(xml.find(std::string("<Dj>") + c.dj + "</Dj>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(std::string("<Je>") + c.je + "</Je>"), std::string::npos) << xml;
  }
}

TEST_F(ExportTest, EmptySheetAndCancelChangeNothing) {
  // A sheet with no lines is refused with an error message before any dialog.
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/w/"));
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{"error: 请先导入按照模板格式填写的销货清单（Excel表格）！"}));
  EXPECT_TRUE(dialogs.calls.size() == 1);  // no dialog was shown
  // Once there are lines, a null answer acts as a cancelled save dialog: the export returns false
  // and the earlier path is kept.
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr}});
  sheet.invoiceFilePath = "/old/path.xml";
  dialogs.fileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/w/"));
  EXPECT_EQ(sheet.invoiceFilePath, "/old/path.xml");
}

// fileName is the workbook's base name with .xml, whether or not it had an extension;
// initialFolder is the folder of invoiceFilePath when that folder exists, with a trailing slash,
// otherwise the folder passed in.
TEST_F(ExportTest, SaveDialogProposesTheWorkbookNameAndTheLastFolder) {
  sheet.workbookPath = "/data/lists/sales.xlsx";
  TFileDialogRequest r = InvoiceSaveRequest(sheet, "/write/");
  EXPECT_EQ(r.title, "生成开票文件（xml格式）");
  EXPECT_EQ(r.filter, "XML发票文件(*.xml)|*.xml");
  EXPECT_EQ(r.defaultExt, "xml");
  EXPECT_TRUE(r.overwritePrompt);
  EXPECT_EQ(r.fileName, "sales.xml");
  EXPECT_EQ(r.initialFolder, "/write/");
  sheet.workbookPath = "/data/lists/sales";
  sheet.invoiceFilePath = dir.File("first.xml");
  r = InvoiceSaveRequest(sheet, "/write/");
  EXPECT_EQ(r.fileName, "sales.xml");
  EXPECT_EQ(r.initialFolder, dir.Path() + "/");
  // A path whose folder does not exist falls back to the given folder.
  sheet.invoiceFilePath = "/no/such/folder/first.xml";
  EXPECT_EQ(InvoiceSaveRequest(sheet, "/write/").initialFolder, "/write/");
}

TEST_F(ExportTest, ALineWithoutCodeStopsTheExportAndKeepsTheOldFile) {
  // The file is prefilled so the test can show a stopped export leaves it untouched.
  const std::string out = dir.Write("invoice.xml", "old content");
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"乙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "2", nullptr},
                   {"丙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", " ", nullptr}});
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "plain: 开票清单的第 3 行未填写【税收分类编码】，请在Excel表中填好后再导入！"}));
  EXPECT_EQ(sheet.invoiceFilePath, "");  // the field shows only a path that was written
  EXPECT_EQ(test::ReadBytes(out), "old content");
  // An absent code is treated like an empty one.
  sheet.LineTable.SetNull(2, lcCode);
  TStringSink sink;
  // The third line now lacks its code, so the result is 3.
  EXPECT_EQ(WriteInvoiceFile(sheet, sink), 3);
}

TEST_F(ExportTest, LinesAfterABlankNameAreLeftOutSilently) {
  // The third line has an invalid rate and no code, yet the export succeeds: nothing after the
  // null name is checked.
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {nullptr, nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"丙", nullptr, nullptr, nullptr, nullptr, 1, "bad", nullptr, nullptr}});
  const std::string out = dir.File("x.xml");
  ASSERT_TRUE(ExportTo(out));
  const std::string xml = GbkToUtf8(test::ReadBytes(out));
  EXPECT_EQ(xml.find("<Xh>2</Xh>"), std::string::npos);
  EXPECT_NE(xml.find("<Xh>1</Xh>"), std::string::npos);
}

// Text that is not a number throws EConvertError out of ExportInvoiceFile instead of returning
// false; a null rate converts as ''.
TEST_F(ExportTest, TextThatIsNoNumberStopsWithTheConversionError) {
  const std::string out = dir.Write("x.xml", "old");
  const struct {
    const char* price;
    const char* rate;
    const char* message;
  } cases[] = {{"1", nullptr, "'' is not a valid floating point value"},
               {"1", "13%", "'13%' is not a valid floating point value"},
               {"1,5", "0.13", "'1,5' is not a valid floating point value"}};
  for (const auto& c : cases) {
    TInvoiceSheet s;
    AddLines(s, {{"甲", nullptr, nullptr, "1", c.price, 1, c.rate, "1", nullptr}});
    // Each case queues its own answer in case the export asks for a path before converting.
    dialogs.fileAnswers.push_back(out);
    try {
      ExportInvoiceFile(s, dialogs, "/w/");
      // Reached only when no exception was thrown.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // After the throw the sheet still records no path.
    EXPECT_EQ(s.invoiceFilePath, "");
  }
  EXPECT_EQ(test::ReadBytes(out), "old");
}

// Characters outside GBK stop the export with a message that names the 1-based line, or the buyer
// field, and the character; no file is created.
TEST_F(ExportTest, CharactersGbkCannotHoldStopTheExport) {
  const std::string out = dir.File("x.xml");
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"咖啡☕", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr}});
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(dialogs.Messages().back(),
            "error: 开票清单的第 2 行含有开票文件（GBK编码）不能表示的字符“☕”，"
            "请修改后再生成开票文件！");
  EXPECT_FALSE(FileExists(out));
  // Repairing the line makes the buyer name the first problem found.
  sheet.LineTable.SetText(1, lcName, "咖啡");
  sheet.buyerName = "Café 😀";
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(
      dialogs.Messages().back(),
      "error: 购货单位名称含有开票文件（GBK编码）不能表示的字符“😀”，请修改后再生成开票文件！");
  EXPECT_FALSE(FileExists(out));
}

// A missing folder throws EInOutError and shows no message. Writing the same sheet twice gives the
// same bytes.
TEST_F(ExportTest, AMissingFolderIsAFileErrorAndWritingTwiceReplaces) {
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr}});
  EXPECT_THROW(ExportTo(dir.File("missing/x.xml")), EInOutError);
  EXPECT_TRUE(dialogs.Messages().empty());
  const std::string out = dir.File("x.xml");
  ASSERT_TRUE(ExportTo(out));
  const std::string first = test::ReadBytes(out);
  ASSERT_TRUE(ExportTo(out));
  EXPECT_EQ(test::ReadBytes(out), first);
  // Only the invoice file is left in the folder: no temporary files.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    files += e.is_regular_file();
  // The folder holds exactly one regular file after two exports.
  EXPECT_EQ(files, 1);
}

// Control characters that XML cannot carry stop the export like a character GBK cannot hold:
// the message names the line or field and the character; no file is written, an earlier one is
// kept, and the field still shows the last file written. Tab, line feed and carriage return are
// text like any other.
TEST_F(ExportTest, ControlCharactersStopTheExport) {
  // earlier is really written; each case sets it as the sheet's last path and expects it kept.
  const std::string earlier = dir.File("earlier.xml");
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"乙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "2", nullptr}});
  ASSERT_TRUE(ExportTo(earlier));
  const std::string out = dir.Write("x.xml", "old");
  const struct {
    std::string TInvoiceSheet::*field;  // nullptr: the cell below
    int row, col;
    std::string text;
    std::string message;
  } cases[] = {
      {nullptr, 1, lcName, "咖啡\x07",
       "开票清单的第 2 行含有开票文件（XML格式）不能表示的控制字符“U+0007”"},
      {nullptr, 0, lcModel,
       "A\x0B"
       "B",
       "开票清单的第 1 行含有开票文件（XML格式）不能表示的控制字符“U+000B”"},
      {nullptr, 1, lcOwnCode, std::string("P\0", 2),
       "开票清单的第 2 行含有开票文件（XML格式）不能表示的控制字符“U+0000”"},
      {nullptr, 0, lcQuantity, "\x1F",
       "开票清单的第 1 行含有开票文件（XML格式）不能表示的控制字符“U+001F”"},
      {&TInvoiceSheet::buyerName, 0, 0, "甲公司\x01",
       "购货单位名称含有开票文件（XML格式）不能表示的控制字符“U+0001”"},
      {&TInvoiceSheet::buyerAddressPhone, 0, 0, "\x0C",
       "购货单位地址、电话含有开票文件（XML格式）不能表示的控制字符“U+000C”"},
      {&TInvoiceSheet::payee, 0, 0, "王\x0E",
       "收款人含有开票文件（XML格式）不能表示的控制字符“U+000E”"},
      // The first problem in a text is the one reported.
      {&TInvoiceSheet::reviewer, 0, 0, "☕\x08", "复核人含有开票文件（GBK编码）不能表示的字符“☕”"},
      {&TInvoiceSheet::reviewer, 0, 0, "\x08☕",
       "复核人含有开票文件（XML格式）不能表示的控制字符“U+0008”"},
  };
  for (const auto& c : cases) {
    TInvoiceSheet s;
    AddLines(s, {{"甲", nullptr, nullptr, "1", "1", 1, "0.13", "1", nullptr},
                 {"乙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "2", nullptr}});
    s.invoiceFilePath = earlier;
    // Assigns through the member pointer to the chosen buyer or signer field.
    if (c.field)
      s.*c.field = c.text;
    else
      s.LineTable.SetText(c.row, c.col, c.text);
    dialogs.fileAnswers.push_back(out);
    EXPECT_FALSE(ExportInvoiceFile(s, dialogs, "/w/")) << c.message;
    // The message is shown at error level and ends with the request to correct the text.
    EXPECT_EQ(dialogs.Messages().back(), "error: " + c.message + "，请修改后再生成开票文件！");
    EXPECT_EQ(s.invoiceFilePath, earlier);
  }
  EXPECT_EQ(test::ReadBytes(out), "old");

  // Tab, CR and LF pass through into the elements unescaped.
  sheet.buyerName = "甲\t乙";
  sheet.LineTable.SetText(0, lcModel, "一\r\n二");
  const std::string xml = InvoiceXml(sheet);
  EXPECT_NE(xml.find("<Gfmc>甲\t乙</Gfmc>"), std::string::npos);
  EXPECT_NE(xml.find("<Ggxh>一\r\n二</Ggxh>"), std::string::npos);
}

// Lines left by an import that did not end normally (a damaged file, a row error) are shown but
// not exported: the export refuses before asking for a path.
TEST_F(ExportTest, LinesOfAnImportThatDidNotEndNormallyAreNotExported) {
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 8400, "0.13", "1", nullptr}});
  // Set after AddLines, which always sets it true.
  sheet.importEndedNormally = false;
  sheet.invoiceFilePath = "";
  const std::string out = dir.File("x.xml");
  dialogs.fileAnswers.push_back(out);
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/w/"));
  // The only call is the error message.
  EXPECT_EQ(dialogs.calls.size(), 1u);  // no save dialog
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{"error: 上次导入销货清单没有正常完成，不能生成开票文件，"
                                      "请改正Excel表格后重新导入！"}));
  EXPECT_FALSE(FileExists(out));
  EXPECT_EQ(sheet.invoiceFilePath, "");
}

// The file is written as the lines are walked; a fault far down a long list still leaves no file
// and nothing else beside the earlier one.
TEST_F(ExportTest, AFaultOnALateLineOfALongListLeavesNoFile) {
  constexpr int kLines = 3000;
  TGridTable& t = sheet.LineTable;
  sheet.importEndedNormally = true;
  t.SetRowCount(kLines);
  for (int r = 0; r < kLines; ++r) {
    t.SetText(r, lcName, "商品" + std::to_string(r + 1));
    t.SetText(r, lcQuantity, "2");
    t.SetText(r, lcPrice, "11.3");
    t.SetNumber(r, lcAmount, 22.6);
    t.SetText(r, lcRate, "0.13");
    t.SetText(r, lcCode, "1080207050000000000");
  }
  t.SetText(2899, lcName, "商品\x07");
  const std::string out = dir.Write("x.xml", "old");
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(dialogs.Messages().back(),
            "error: 开票清单的第 2900 行含有开票文件（XML格式）不能表示的控制字符“U+0007”，"
            "请修改后再生成开票文件！");
  EXPECT_EQ(test::ReadBytes(out), "old");
  // Only the prefilled file remains: no partial or temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  t.SetText(2899, lcName, "商品2900");
  ASSERT_TRUE(ExportTo(out));
  const std::string xml = GbkToUtf8(test::ReadBytes(out));
  EXPECT_NE(xml.find("<Xh>3000</Xh>\r\n            <Spmc>商品3000</Spmc>"), std::string::npos);
  // The file ends right after </Kp> and its CR LF: 5 + 2 is 7 characters.
  EXPECT_EQ(xml.size() - xml.rfind("</Kp>"), 7u);
}

}  // namespace
}  // namespace vantrel
