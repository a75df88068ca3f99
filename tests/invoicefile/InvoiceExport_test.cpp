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

void AddLines(TInvoiceSheet& sheet, const std::vector<TLine>& lines) {
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < t.RowCount(); ++r) {
    const TLine& l = lines[static_cast<size_t>(r)];
    auto put = [&](int col, const char* text) {
      if (text) t.SetText(r, col, text);
    };
    t.SetInteger(r, lcNumber, r + 1);
    put(lcName, l.name);
    put(lcSpec, l.model);
    put(lcUnit, l.unit);
    put(lcQuantity, l.quantity);
    put(lcPrice, l.price);
    t.SetNumber(r, lcAmount, l.amount);
    put(lcRate, l.rate);
    put(lcCode, l.code);
    put(lcOwnCode, l.ownCode);
  }
}

// The sheet of the fixture complete-invoice.xml.
void FillCompleteInvoice(TInvoiceSheet& sheet) {
  sheet.buyerName = "A&B<贸易>有限公司";
  sheet.buyerTaxId = "91110000MA01234567";
  sheet.buyerBankAccount = "工商银行北京分行 6222020000000000";
  sheet.buyerAddressPhone = "北京市海淀区 010-12345678";
  sheet.reviewer = "王五";
  sheet.payee = "赵六";
  sheet.codeVersion = "32.0";
  sheet.TaxInclusive = true;
  AddLines(sheet,
           {{"螺纹钢", "HRB400 \"Φ12\"", "吨", "10", "11.3", 113, "0.13", " 1080207050000000000 ",
             "LWG"},
            {"会议服务", nullptr, nullptr, nullptr, "50", 106, "0.06", "3040304", nullptr},
            {"面粉", "25kg", "袋", "3", "", 100, "0.09", "12345678901234567890123", "MF-01"},
            {"  ", nullptr, nullptr, "1", "1", 1, "0.13", nullptr, nullptr},
            {"after the blank name", nullptr, nullptr, "1", "1", 1, "0.13", nullptr, nullptr}});
}

class ExportTest : public ::testing::Test {
 protected:
  TTempDir dir;
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;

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
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(test::ReadBytes(out), expected);
  // Chinese text is GBK in the file: 螺纹钢 is C2DD CEC6 B8D6.
  EXPECT_NE(expected.find("\xC2\xDD\xCE\xC6\xB8\xD6"), std::string::npos);
  EXPECT_EQ(sheet.invoiceFilePath, out);
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "information: " + out +
                "\r\n文件导出成功！\r\n\r\n请在开票软件中导入该.xml文件并开具发票。"}));
}

TEST_F(ExportTest, TaxExclusiveAmountsKeepTheirDigits) {
  sheet.TaxInclusive = false;
  AddLines(sheet, {{"甲", nullptr, nullptr, "4", "3.50", 12.5, "0.13", "1", nullptr},
                   {"乙", nullptr, nullptr, "1", "113", 113, "0", "1", nullptr}});
  const TInvoiceDocument doc = BuildInvoiceDocument(sheet);
  ASSERT_TRUE(doc.document);
  const std::string xml = doc.document->Write();
  EXPECT_NE(xml.find("<Dj>3.5</Dj>\r\n            <Je>12.5</Je>"), std::string::npos);
  EXPECT_NE(xml.find("<Je>113</Je>\r\n            <Slv>0</Slv>"), std::string::npos);
}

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
    const std::string xml = BuildInvoiceDocument(s).document->Write();
    EXPECT_NE(xml.find(std::string("<Dj>") + c.dj + "</Dj>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(std::string("<Je>") + c.je + "</Je>"), std::string::npos) << xml;
  }
}

TEST_F(ExportTest, EmptySheetAndCancelChangeNothing) {
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/w/"));
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{"error: 请先导入按照模板格式填写的销货清单（Excel表格）！"}));
  EXPECT_TRUE(dialogs.calls.size() == 1);  // no dialog was shown
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr}});
  sheet.invoiceFilePath = "/old/path.xml";
  dialogs.fileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(ExportInvoiceFile(sheet, dialogs, "/w/"));
  EXPECT_EQ(sheet.invoiceFilePath, "/old/path.xml");
}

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
  sheet.invoiceFilePath = "/no/such/folder/first.xml";
  EXPECT_EQ(InvoiceSaveRequest(sheet, "/write/").initialFolder, "/write/");
}

TEST_F(ExportTest, ALineWithoutCodeStopsTheExportAndKeepsTheOldFile) {
  const std::string out = dir.Write("invoice.xml", "old content");
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"乙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "2", nullptr},
                   {"丙", nullptr, nullptr, nullptr, nullptr, 1, "0.13", " ", nullptr}});
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "plain: 开票清单的第 3 行未填写【税收分类编码】，请在Excel表中填好后再导入！"}));
  EXPECT_EQ(sheet.invoiceFilePath, out);
  EXPECT_EQ(test::ReadBytes(out), "old content");
  // An absent code is treated like an empty one.
  sheet.LineTable.SetNull(2, lcCode);
  EXPECT_EQ(BuildInvoiceDocument(sheet).missingCodeLine, 3);
}

TEST_F(ExportTest, LinesAfterABlankNameAreLeftOutSilently) {
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {nullptr, nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"丙", nullptr, nullptr, nullptr, nullptr, 1, "bad", nullptr, nullptr}});
  const std::string out = dir.File("x.xml");
  ASSERT_TRUE(ExportTo(out));
  const std::string xml = GbkToUtf8(test::ReadBytes(out));
  EXPECT_EQ(xml.find("<Xh>2</Xh>"), std::string::npos);
  EXPECT_NE(xml.find("<Xh>1</Xh>"), std::string::npos);
}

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
    dialogs.fileAnswers.push_back(out);
    try {
      ExportInvoiceFile(s, dialogs, "/w/");
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(s.invoiceFilePath, out);
  }
  EXPECT_EQ(test::ReadBytes(out), "old");
}

TEST_F(ExportTest, CharactersGbkCannotHoldStopTheExport) {
  const std::string out = dir.File("x.xml");
  AddLines(sheet, {{"甲", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr},
                   {"咖啡☕", nullptr, nullptr, nullptr, nullptr, 1, "0.13", "1", nullptr}});
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(dialogs.Messages().back(),
            "error: 开票清单的第 2 行含有开票文件（GBK编码）不能表示的字符“☕”，"
            "请修改后再生成开票文件！");
  EXPECT_FALSE(FileExists(out));
  sheet.LineTable.SetText(1, lcName, "咖啡");
  sheet.buyerName = "Café 😀";
  EXPECT_FALSE(ExportTo(out));
  EXPECT_EQ(
      dialogs.Messages().back(),
      "error: 购货单位名称含有开票文件（GBK编码）不能表示的字符“😀”，请修改后再生成开票文件！");
  EXPECT_FALSE(FileExists(out));
}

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
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vantrel
