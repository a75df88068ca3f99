/*
 * Runs vantrel-cli einvoice on a small sales list and checks the filled template by dumping it
 * with vantrel-cli dump; it also checks the failures that must leave no output file. The list is
 * built with TXlsxBuilder from inline-string and number cells, and each test copies the catalogue
 * from the build folder. Messages go to stdout with a bracketed tag, and usage errors go to stderr
 * with exit 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunProgram.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::RunCli;
using test::TTempDir;

std::string Replica() {
  return std::string(VANTREL_FIXTURES) + "/invoicefile/einvoice-replica.xlsx";
}

// copy_file with default options fails if the target exists, so each temporary folder can take
// only one copy.
std::string CopyCatalogue(const TTempDir& dir) {
  const std::string path = dir.File("data.dll");
  std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", path);
  return path;
}

std::string Text(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string Number(const std::string& ref, const std::string& value) {
  return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

// A sales list of two goods lines, the first followed by its discount line.
std::string SalesList(const TTempDir& dir) {
  const char* headers[] = {"商品名称", "规格型号", "计量单位",     "数量",      "单价",
                           "金额",     "税率",     "税收分类编码", "企业自编码"};
  std::string rows = "<row r=\"1\">";
  for (int c = 0; c < 9; ++c) rows += Text(std::string(1, char('A' + c)) + "1", headers[c]);
  rows += "</row>";
  // A line without a quantity leaves D and E empty, as the discount line does; the tax rate and
  // the code are written as text, not numbers.
  auto line = [](int r, const char* name, const char* quantity, const char* price,
                 const char* amount) {
    const std::string n = std::to_string(r);
    std::string row = "<row r=\"" + n + "\">" + Text("A" + n, name) + Text("C" + n, "袋");
    if (*quantity) row += Number("D" + n, quantity) + Number("E" + n, price);
    return row + Number("F" + n, amount) + Text("G" + n, "0.13") +
           Text("H" + n, "1030112030000000000") + "</row>";
  };
  // Row 2 is 10 × 113 = 1130, row 3 is its discount of -130, and row 4 is 2 × 56.5 = 113.
  rows += line(2, "淀粉", "10", "113", "1130") + line(3, "淀粉", "", "", "-130") +
          line(4, "粉丝", "2", "56.5", "113");
  test::TXlsxBuilder b;
  b.Sheet("Sheet1", "<sheetData>" + rows + "</sheetData>");
  return dir.Write("清单.xlsx", b.Build());
}

TEST(EInvoiceCommand, TheListBecomesTheFilledTemplate) {
  TTempDir dir;
  const std::string out = dir.File("out.xlsx");
  auto r = RunCli({"einvoice", SalesList(dir), "-o", out, "--template", Replica(), "--buyer-name",
                   "甲公司", "--buyer-address", "北京市海淀区1号 010-62345678", "--document-prefix",
                   "P", "--catalogue", CopyCatalogue(dir)});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // The discount row is not counted, so this is one invoice of two detail lines; \r\n is the
  // escaped line break of the one-line message.
  EXPECT_NE(r.out.find("[information] " + out + "\\r\\n数电批量开票表生成成功！共1张发票、2行明细"),
            std::string::npos)
      << r.out;
  const auto dump = RunCli({"dump", "--all", out});
  ASSERT_EQ(dump.exitCode, 0);
  // Both snippets start at row 4, so they come from two different sheets. The header has the
  // document number P-1 and the address split at its space into K4 and Q4. The detail has the
  // amounts: 1130 taken as tax-inclusive at 13 % carries 1130 − 1130 / 1.13 = 130.00 tax.
  for (const char* expected :
       {"\nA4\tP-1\nB4\t普通发票\nD4\t是\nF4\t甲公司\nK4\t北京市海淀区1号\nQ4\t010-62345678\n",
        "\nA4\tP-1\nB4\t淀粉\nC4\t1030112030000000000\nE4\t袋\nF4\t10\nG4\t113\nH4\t1130.00\n"
        "I4\t0.13\nJ4\t130.00\nK4\t否\nA5\tP-1\nB5\t粉丝\n"})
    EXPECT_NE(dump.out.find(expected), std::string::npos) << dump.out;
}

TEST(EInvoiceCommand, ASpecialInvoiceWithoutTheBuyersTaxNumberWritesNothing) {
  TTempDir dir;
  const std::string out = dir.File("out.xlsx");
  auto r = RunCli({"einvoice", SalesList(dir), "-o", out, "--template", Replica(), "--invoice-type",
                   "special", "--tax-exclusive", "--catalogue", CopyCatalogue(dir)});
  // This failure is reported on stdout as an [error] message and exit 1, not as a usage error, and
  // no workbook is written.
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(
      r.out.find("[error] 购买方纳税人识别号：开具增值税专用发票必须填写购买方纳税人识别号。\n"),
      std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(EInvoiceCommand, UsageErrors) {
  TTempDir dir;
  const std::string list = SalesList(dir);
  const std::string out = dir.File("out.xlsx");
  // The cases are: missing --template, missing -o, an output that is the template or the list
  // itself, a missing template file, an unknown invoice type, a non-numeric line limit, and an
  // unknown flag.
  const std::vector<std::vector<std::string>> cases = {
      {"einvoice", list, "-o", out},
      {"einvoice", list, "--template", Replica()},
      {"einvoice", list, "-o", Replica(), "--template", Replica()},
      {"einvoice", list, "-o", list, "--template", Replica()},
      {"einvoice", list, "-o", out, "--template", dir.File("missing.xlsx")},
      {"einvoice", list, "-o", out, "--template", Replica(), "--invoice-type", "vat"},
      {"einvoice", list, "-o", out, "--template", Replica(), "--max-lines", "x"},
      {"einvoice", list, "-o", out, "--template", Replica(), "--bogus"},
  };
  for (const auto& args : cases) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vantrel-cli einvoice: "), std::string::npos) << r.err;
  }
  // None of the rejected runs may create the output file.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace vantrel
