/*
 * Runs vantrel-cli dump on small workbooks that TXlsxBuilder writes into a temporary folder, and
 * compares the output byte for byte. Each sheet starts with a line holding "sheet", its index, its
 * escaped name, and two zero-based numbers: the last row and the last column. Each cell with text
 * follows as its reference, a tab and its escaped text. --sheet N picks one sheet, --all prints
 * every sheet, and --count swaps the cell lines for a count per sheet. Failures exit 1 with a
 * message on stderr; usage errors exit 2.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "base/NumberText.h"
#include "support/RunProgram.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::RunCli;
using test::TTempDir;
using test::TXlsxBuilder;

std::string Write(const TTempDir& dir, const TXlsxBuilder& b) {
  return dir.Write("book.xlsx", b.Build());
}

TEST(DumpCommand, PrintsSheetsAndEscapedCellTexts) {
  TTempDir dir;
  TXlsxBuilder b;
  // Shared string 0 holds a tab, 1 a backslash, and 2 a newline and a CR kept by xml:space, so the
  // dump must escape all four as \t, \\, \n and \r.
  b.SharedStrings(
       "<si><t>tab\there</t></si><si><t>a\\b</t></si><si><t "
       "xml:space=\"preserve\">line1\nline2\r</t></si>")
      .Sheet(
          "名\t称",
          R"(<dimension ref="A1:C3"/><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="3"><c r="C3" t="s"><v>2</v></c><c r="D3" s="1"/></row></sheetData>)")
      .Sheet("Second", R"(<sheetData><row r="2"><c r="AA2"><v>-12.5</v></c></row></sheetData>)");
  const std::string path = Write(dir, b);
  auto r = RunCli({"dump", path});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Sheet 0 gives 2 and 3 because the last row is 3 and the last column is D (from the blank
  // styled D3), both counted from zero. D3 itself has no text and prints no line, and the missing
  // row 2 prints nothing.
  EXPECT_EQ(r.out, "sheet\t0\t名\\t称\t2\t3\nA1\ttab\\there\nB1\ta\\\\b\nC3\tline1\\nline2\\r\n");
  r = RunCli({"dump", "--sheet", "1", path});
  // AA is the 27th column, so its zero-based index is 26; row 2 gives 1.
  EXPECT_EQ(r.out, "sheet\t1\tSecond\t1\t26\nAA2\t-12.5\n");
  // With --all, sheet 0 comes first and sheet 1 follows later in the same output.
  r = RunCli({"dump", "--all", path});
  EXPECT_NE(r.out.find("sheet\t1\tSecond"), std::string::npos);
  EXPECT_EQ(r.out.find("sheet\t0"), 0u);
}

TEST(DumpCommand, AFarCellInOneRow) {
  // One cell in the last column: every row still prints just its own cells.
  std::string rows;
  // Rows 1 to 3000 fill column A, and row 3001 holds XFD, the 16384th and last column, so the
  // header reads 3000 and 16383.
  for (int r = 1; r <= 3000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r) + "</v></c></row>";
  rows += R"(<row r="3001"><c r="XFD3001"><v>9</v></c></row>)";
  TTempDir dir;
  TXlsxBuilder b;
  b.Sheet("S", "<sheetData>" + rows + "</sheetData>");
  const auto r = RunCli({"dump", Write(dir, b)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("sheet\t0\tS\t3000\t16383\nA1\t1\nA2\t2\n", 0), 0u);
  // XFD3001 follows A3000 directly: no blank cells are printed for the columns in between.
  EXPECT_NE(r.out.find("A3000\t3000\nXFD3001\t9\n"), std::string::npos);
}

TEST(DumpCommand, NumbersInTheGeneralFloatForm) {
  // Every number, however the store keeps it, prints as the general float form of its value.
  std::mt19937_64 random(11);
  // The fixed values cover negative zero, byte and 32-bit integer limits, fractions with no exact
  // binary form, and very small and very large exponents.
  std::vector<double> values = {0,
                                -0.0,
                                1,
                                -1,
                                127,
                                128,
                                -32769,
                                2147483647,
                                -2147483646,
                                2147483648.0,
                                0.1,
                                0.3,
                                1.0 / 3,
                                1e-5,
                                9.99e-6,
                                1e15,
                                999999999999999.9,
                                1e20,
                                -1.5e-7,
                                12345.6789,
                                214748.3648,
                                0.00005,
                                1e-300,
                                123456789.123};
  // Seed 11 makes the 300 rounds repeat exactly. Each round adds a decimal of up to five places
  // (an integer within ±1e9 divided by ten 0 to 5 times) and a 53-bit mantissa scaled by a power
  // of two from -120 to 79, giving 624 values in all.
  for (int i = 0; i < 300; ++i) {
    const int decimals = static_cast<int>(random() % 6);
    double v = static_cast<double>(static_cast<int64_t>(random() % 2000000001) - 1000000000);
    for (int d = 0; d < decimals; ++d) v /= 10;
    values.push_back(v);
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 120));
  }
  std::string cells, expected;
  int row = 1;
  for (const double v : values) {
    char text[40];
    // Seventeen significant digits are enough to read back the same double, so the cell holds
    // exactly v, while the expectation is FloatToText(v).
    std::snprintf(text, sizeof text, "%.17g", v);
    cells += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
             text + "</v></c></row>";
    expected += "A" + std::to_string(row) + "\t" + FloatToText(v) + "\n";
    ++row;
  }
  TTempDir dir;
  TXlsxBuilder b;
  b.Sheet("N", "<sheetData>" + cells + "</sheetData>");
  const auto r = RunCli({"dump", Write(dir, b)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first line is the sheet header, so only the cell lines after it are compared.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), expected);
}

TEST(DumpCommand, CountsTheCellsWithTextPerSheet) {
  // Empty strings, blank styled cells and empty inline strings are not counted; numbers, text,
  // booleans and errors are. Every worksheet gets its line, an empty one too.
  TTempDir dir;
  TXlsxBuilder b;
  // Row 1 counts 2 (A1 and D1; the empty string B1 and the blank C1 do not count). Row 2 counts 5
  // (A2 to E2; the empty inline F2 does not), so 清单 gets 7, Empty gets 0, and S\t3 gets 1 for
  // XFD9.
  b.SharedStrings("<si><t>名称</t></si><si><t></t></si><si><t>a\tb</t></si>")
      .Sheet(
          "清单",
          R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" s="1"/><c r="D1" t="s"><v>2</v></c></row>)"
          R"(<row r="2"><c r="A2"><v>0</v></c><c r="B2"><v>12.34</v></c><c r="C2"><v>-1.5E-7</v></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><v>#N/A</v></c><c r="F2" t="inlineStr"><is><t></t></is></c></row></sheetData>)")
      .Sheet("Empty", "")
      .Sheet("S\t3", R"(<sheetData><row r="9"><c r="XFD9"><v>7</v></c></row></sheetData>)");
  const std::string path = Write(dir, b);
  auto r = RunCli({"dump", "--count", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With --count, each sheet line ends in the count and carries no last row or column.
  EXPECT_EQ(r.out, "sheet\t0\t清单\t7\nsheet\t1\tEmpty\t0\nsheet\t2\tS\\t3\t1\n");
  EXPECT_EQ(r.err, "");

  // One sheet when named; the count is the number of cell lines the dump prints.
  r = RunCli({"dump", "--sheet", "2", "--count", path});
  EXPECT_EQ(r.out, "sheet\t2\tS\\t3\t1\n");
  const auto all = RunCli({"dump", "--all", path});
  size_t cellLines = 0;
  std::istringstream lines(all.out);
  // Lines that do not start with "sheet\t" are cell lines, and 7 + 0 + 1 gives the 8 counted.
  for (std::string line; std::getline(lines, line);) cellLines += line.rfind("sheet\t", 0) != 0;
  EXPECT_EQ(cellLines, 8u) << all.out;

  // The flags work in either order; index 3 is past the three sheets 0 to 2, so the run exits 1.
  r = RunCli({"dump", "--count", "--sheet", "3", path});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "List index out of bounds (3)\n");
  r = RunCli({"dump", "--count", dir.File("missing.xlsx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("missing.xlsx"), std::string::npos);
}

TEST(DumpCommand, FailuresAndUsage) {
  TTempDir dir;
  auto r = RunCli({"dump", dir.File("missing.xlsx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("missing.xlsx"), std::string::npos);
  TXlsxBuilder b;
  // A sheet that points at a drawing the package does not hold fails the whole dump with exit 1
  // and this message.
  b.Sheet("S", R"(<drawing r:id="rId1"/>)");
  r = RunCli({"dump", Write(dir, b)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Can not find Drawing in OPC\n");
  // A fresh builder is needed because Sheet adds to what is already there, so reusing b would keep
  // the drawing sheet as sheet 0.
  b = TXlsxBuilder();
  b.Sheet("S", "");
  r = RunCli({"dump", "--sheet", "3", Write(dir, b)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "List index out of bounds (3)\n");
  // Each of these exits 2: no workbook, --sheet without its value, a non-numeric sheet, an unknown
  // flag, and two workbooks.
  for (const auto& args : std::vector<std::vector<std::string>>{{"dump"},
                                                                {"dump", "--sheet"},
                                                                {"dump", "--sheet", "x", "a.xlsx"},
                                                                {"dump", "--bogus", "a.xlsx"},
                                                                {"dump", "a.xlsx", "b.xlsx"}}) {
    r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
  }
}

}  // namespace
}  // namespace vantrel
