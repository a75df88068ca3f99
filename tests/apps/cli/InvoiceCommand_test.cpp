/*
 * Runs vantrel-cli invoice, which turns a sales-list workbook into a GBK XML invoice file, on the
 * example list, on fixtures and on lists built with TXlsxBuilder. Each test copies the catalogue,
 * and the tests read the written file back through GbkToUtf8. Messages that stop the work go to
 * stdout and end with exit 1 and no file; bad command lines exit 2 with nothing on stdout. --split
 * adds a checked plan that can cut one list into several invoices.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/TextCodec.h"
#include "support/RunProgram.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::RunCli;
using test::TTempDir;

// This is the first thing printed: the tax-inclusive question, with its line breaks escaped.
const std::string kTaxQuestion =
    "[confirm] 开票清单Excel表格中的金额可以是【含税价】或【不含税价】，\\r\\n\\r\\n"
    "请问这开票清单中的金额是【含税价】吗？\n";

std::string Fixture(const std::string& name) {
  return std::string(VANTREL_FIXTURES) + "/salesimport/" + name;
}

std::string CopyCatalogue(const TTempDir& dir) {
  const std::string path = dir.File("data.dll");
  std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", path);
  return path;
}

TEST(InvoiceCommand, TheExampleBecomesAGbkInvoiceFile) {
  TTempDir dir;
  const std::string out = dir.File("x.xml");
  const std::string example =
      std::string(VANTREL_FIXTURES) + "/../../examples/sales-list-example.xlsx";
  // A&B<贸易> needs XML escaping, which the assertion on <Gfmc> checks after the GBK bytes are
  // converted.
  auto r = RunCli({"invoice", example, "-o", out, "--buyer-name", "A&B<贸易>", "--reviewer", "王五",
                   "--catalogue", CopyCatalogue(dir)});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind(kTaxQuestion, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("[information] 本开票清单合计数\\r\\n\\r\\n　含税金额合计：28370.00"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("[information] " + out + "\\r\\n文件导出成功！"), std::string::npos);
  const std::string bytes = test::ReadBytes(out);
  // The file must start with a GBK declaration and use CR LF line ends.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Kp>\r\n", 0), 0u);
  const std::string xml = GbkToUtf8(bytes);
  EXPECT_NE(xml.find("<Gfmc>A&amp;B&lt;贸易&gt;</Gfmc>"), std::string::npos);
  EXPECT_NE(xml.find("<Spmc>螺纹钢</Spmc>"), std::string::npos);
  EXPECT_NE(xml.find("<Xh>4</Xh>"), std::string::npos);
}

TEST(InvoiceCommand, MessagesThatStopTheWorkWriteNoFile) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  const std::string out = dir.File("x.xml");
  // A line without a code.
  auto r = RunCli({"invoice", Fixture("three-lines.xlsx"), "-o", out, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("[plain] 开票清单的第 3 行未填写【税收分类编码】"), std::string::npos)
      << r.out;
  // The missing code stops the run before anything is written at the output path.
  EXPECT_FALSE(std::filesystem::exists(out));
  // A failing row: its message and the summary, then the run ends.
  r = RunCli({"invoice", Fixture("rounding.xlsx"), "-o", out, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("[plain] \\r\\nExcel表的第3行，第6列应该是数字！【金额不该为0】"),
            std::string::npos)
      << r.out;
  // The summary is still printed before the run ends.
  EXPECT_NE(r.out.find("[information] 本开票清单合计数"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
  // Not a workbook at all (with LibreOffice installed it reads as a one-row sheet: a warning).
  r = RunCli({"invoice", dir.Write("n.xlsx", "no workbook"), "-o", out, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A control character in a header value stops the export with the field and the character named,
// and no file is written (the message is printed escaped like every other).
TEST(InvoiceCommand, AControlCharacterInAFieldWritesNoFile) {
  TTempDir dir;
  const std::string out = dir.File("x.xml");
  const std::string example =
      std::string(VANTREL_FIXTURES) + "/../../examples/sales-list-example.xlsx";
  // \x07 is BEL; the message reports it as U+0007 and names the field.
  const auto r = RunCli({"invoice", example, "-o", out, "--buyer-name", "甲公司\x07", "--catalogue",
                         CopyCatalogue(dir)});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("[error] 购货单位名称含有开票文件（XML格式）不能表示的控制字符“U+0007”，"
                       "请修改后再生成开票文件！\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));
  // Only the catalogue copy is in the folder, so no partial or temporary file is left behind
  // either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);  // the catalogue copy only
}

TEST(InvoiceCommand, CodeAssignmentFromLoadedGoods) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  // The goods file ties the name 样品赠品 to code 1090409000000000000, and loading it must succeed
  // before the invoice run.
  const std::string goods =
      dir.Write("goods.txt", Utf8ToGbk("{商品编码}\"~~\"\r\na\r\nb\r\n9~~样品赠品~~~~~~0.13~~~~~~~~"
                                       "~~~~~~1090409000000000000\r\n")
                                 .bytes);
  ASSERT_EQ(RunCli({"goods", goods, "--catalogue", catalogue}).exitCode, 0);
  const std::string out = dir.File("x.xml");
  // --assign-codes fills the missing code that stopped the same list above, and --tax-exclusive
  // takes the list's amounts as without tax.
  auto r = RunCli({"invoice", Fixture("three-lines.xlsx"), "-o", out, "--assign-codes",
                   "--tax-exclusive", "--limit-index", "0", "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("[confirm] 根据自定义商品库自动赋值税收分类编码？\n"), std::string::npos);
  EXPECT_NE(GbkToUtf8(test::ReadBytes(out)).find("<Je>113</Je>"), std::string::npos);
}

TEST(InvoiceCommand, UsageErrors) {
  const std::string list = Fixture("three-lines.xlsx");
  // The cases are: missing -o, missing workbook, a reviewer of nine characters, limit index 5, and
  // an unknown flag; each is rejected before any work.
  const std::vector<std::vector<std::string>> cases = {
      {"invoice", list},
      {"invoice", "-o", "/tmp/x.xml"},
      {"invoice", list, "-o", "/tmp/x.xml", "--reviewer", "一二三四五六七八九"},
      {"invoice", list, "-o", "/tmp/x.xml", "--limit-index", "5"},
      {"invoice", list, "-o", "/tmp/x.xml", "--bogus"},
  };
  for (const auto& args : cases) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_EQ(r.out, "");
  }
}

// A sales list of three goods lines at 13 %, tax-inclusive amounts; the second one over 一千.
std::string PlannedList(const TTempDir& dir) {
  auto cell = [](const std::string& ref, const std::string& text, bool number) {
    return number ? "<c r=\"" + ref + "\"><v>" + text + "</v></c>"
                  : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
  };
  std::string rows = "<row r=\"1\">" + cell("A1", "商品名称", false) + "</row>";
  // 粉丝 at 3390 tax-inclusive is 3000.00 without tax. 粉条 has 1 × 50 = 50 against an amount of 45.2,
  // which the check warns about.
  const struct {
    const char *name, *quantity, *price, *amount;
  } lines[] = {
      {"淀粉", "10", "11.3", "113"}, {"粉丝", "30", "113", "3390"}, {"粉条", "1", "50", "45.2"}};
  int r = 2;
  for (const auto& l : lines) {
    const std::string n = std::to_string(r++);
    rows += "<row r=\"" + n + "\">" + cell("A" + n, l.name, false) +
            cell("D" + n, l.quantity, true) + cell("E" + n, l.price, true) +
            cell("F" + n, l.amount, true) + cell("G" + n, "0.13", false) +
            cell("H" + n, "1030112030000000000", false) + "</row>";
  }
  test::TXlsxBuilder b;
  b.Sheet("Sheet1", "<sheetData>" + rows + "</sheetData>");
  return dir.Write("list.xlsx", b.Build());
}

// --split: every problem printed, errors exit 1 without a file, warnings never stop the run.
TEST(InvoiceCommand, SplitPlansChecksAndWritesSeveralInvoices) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  const std::string out = dir.File("x.xml");
  const std::string example =
      std::string(VANTREL_FIXTURES) + "/../../examples/sales-list-example.xlsx";
  // The example list fails the plan's check because its row 3 code is a summary item, an error
  // that stops the run.
  auto r = RunCli({"invoice", example, "-o", out, "--split", "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("[error] 第3行H列：税收分类编码1090409000000000000（电线电缆）是汇总项"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));

  // This run allows at most two lines per invoice and uses document numbers with the prefix Q; the
  // warning and the note below do not stop it.
  r = RunCli({"invoice", PlannedList(dir), "-o", out, "--split", "--limit-index", "0",
              "--max-lines", "2", "--document-prefix", "Q", "--catalogue", catalogue});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[warning] 第4行E列：单价×数量为50.00，与金额45.20相差超过0.01元"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("[note] 第3行F列：金额超过开票限额，拆分为3段"), std::string::npos);
  const std::string xml = GbkToUtf8(test::ReadBytes(out));
  EXPECT_NE(xml.find("<Zsl>4</Zsl>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Djh>Q-4</Djh>"), std::string::npos);
  // Each of the three pieces of 粉丝 is 10 units at 113 / 1.13 = 100, which is 1000.00 without tax
  // and a third of 3000.00.
  EXPECT_NE(xml.find("<Sl>10</Sl>\r\n            <Dj>100</Dj>\r\n            <Je>1000.00</Je>"),
            std::string::npos);

  r = RunCli({"invoice", PlannedList(dir), "-o", out, "--max-lines", "2"});
  EXPECT_EQ(r.exitCode, 2);  // the plan's flags need --split
}

}  // namespace
}  // namespace vantrel
