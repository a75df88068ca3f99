// Whole-program limits of the .xlsx reader, measured in an optimised build without sanitizers:
// a sales list of a million lines by 13 columns must read in less than 400 MiB, and a small file
// of empty cells must read within seconds or fail with a clear message. Each test prints what it
// measured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "PeakMemory.h"
#include "ZipFileWriter.h"
#include "support/TempDir.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"

namespace vantrel {
namespace {

using test::PeakMemory;
using test::ResetPeakMemory;

using test::TZipFileWriter;

constexpr int kLines = 1000000;
const char* const kHeader[13] = {
    "商品名称",   "规格型号",     "计量单位",        "数量",       "单价",
    "金额",       "税率",         "税收分类编码",    "企业自编码", "是否使用优惠政策",
    "零税率标识", "优惠政策说明", "差额税计算扣除额"};

// The shared strings: the header, 600 goods names, 50 models, 6 units, yes and no, 97
// remarks, then one own goods code per line.
constexpr int kNames = 13, kModels = kNames + 600, kUnits = kModels + 50, kYesNo = kUnits + 6,
              kRemarks = kYesNo + 2, kCodes = kRemarks + 97;

std::string GoodsName(int i) {
  char b[64];
  std::snprintf(b, sizeof b, "商品%03d（规格%d）×%d", i, i % 7, i % 3 + 1);
  return b;
}
std::string OwnCode(int line) {
  char b[16];
  std::snprintf(b, sizeof b, "SP%07d", line);
  return b;
}
int NameOf(int line) {
  return static_cast<int>(int64_t{line} * 7919 % 600);
}

std::string SharedStrings() {
  static const char* const units[6] = {"个", "件", "箱", "千克", "米", "套"};
  std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  const auto si = [&x](const std::string& t) { x += "<si><t>" + t + "</t></si>"; };
  for (const char* h : kHeader) si(h);
  for (int i = 0; i < 600; ++i) si(GoodsName(i));
  for (int i = 1; i <= 50; ++i) si("规格" + std::to_string(i));
  for (const char* u : units) si(u);
  si("是");
  si("否");
  for (int i = 0; i < 97; ++i) si("备注" + std::to_string(i));
  for (int line = 1; line <= kLines; ++line) si(OwnCode(line));
  return x + "</sst>";
}

// One line of the sheet as Excel writes it: every cell with its reference.
void AppendLine(std::string& x, int line) {
  const std::string r = std::to_string(line + 1);
  char b[1024];
  std::snprintf(
      b, sizeof b,
      R"(<row r="%s" spans="1:13"><c r="A%s" t="s"><v>%d</v></c><c r="B%s" t="s"><v>%d</v></c>)"
      R"(<c r="C%s" t="s"><v>%d</v></c><c r="D%s"><v>%d</v></c><c r="E%s"><v>%d.%02d</v></c>)"
      R"(<c r="F%s"><v>%d.25</v></c><c r="G%s"><v>0.13</v></c><c r="H%s"><v>10%017d</v></c>)"
      R"(<c r="I%s" t="s"><v>%d</v></c><c r="J%s" t="s"><v>%d</v></c><c r="K%s"><v>%d</v></c>)"
      R"(<c r="L%s" t="s"><v>%d</v></c><c r="M%s"><v>%d.5</v></c></row>)",
      r.c_str(), r.c_str(), kNames + NameOf(line), r.c_str(), kModels + line % 50, r.c_str(),
      kUnits + line % 6, r.c_str(), line % 500 + 1, r.c_str(), line % 9973, line % 100, r.c_str(),
      line % 100000, r.c_str(), r.c_str(), line, r.c_str(), kCodes + line - 1, r.c_str(),
      kYesNo + line % 2, r.c_str(), line % 3, r.c_str(), kRemarks + line % 97, r.c_str(),
      line % 100);
  x += b;
}

constexpr const char* kWorksheetStart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

// The package around one worksheet and a shared-strings part, without these two parts.
void WritePackage(TZipFileWriter& zip) {
  zip.Add(
      "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)");
  zip.Add(
      "_rels/.rels",
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
  zip.Add(
      "xl/workbook.xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="销售清单" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  zip.Add(
      "xl/_rels/workbook.xml.rels",
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(LargeWorkbooks, AMillionLinesByThirteenColumnsReadInLessThan400MiB) {
  test::TTempDir dir;
  const std::string path = dir.File("million.xlsx");
  {
    TZipFileWriter zip(path, 1);
    WritePackage(zip);
    zip.Add("xl/sharedStrings.xml", SharedStrings());
    zip.Begin("xl/worksheets/sheet1.xml");
    std::string x = kWorksheetStart;
    x += R"(<dimension ref="A1:M1000001"/><sheetData><row r="1" spans="1:13">)";
    for (int c = 0; c < 13; ++c)
      x += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\" t=\"s\"><v>" +
           std::to_string(c) + "</v></c>";
    x += "</row>";
    for (int line = 1; line <= kLines; ++line) {
      AppendLine(x, line);
      if (x.size() > (1 << 20)) {
        zip.Write(x);
        x.clear();
      }
    }
    zip.Write(x + "</sheetData></worksheet>");
    zip.End();
    zip.Close();
  }
  const uint64_t before = PeakMemory();
  ResetPeakMemory();
  const auto start = std::chrono::steady_clock::now();
  TXLSReader reader;
  reader.SetFilename(path);
  reader.Read();
  const double seconds = SecondsSince(start);
  const uint64_t peak = PeakMemory();
  std::printf(
      "1,000,001 rows x 13 columns (%.1f MB file): read in %.2f s, peak memory %.1f MiB "
      "(%.1f MiB while the file was made)\n",
      static_cast<double>(std::ifstream(path, std::ios::ate).tellg()) / 1e6, seconds,
      static_cast<double>(peak) / (1 << 20), static_cast<double>(before) / (1 << 20));
  EXPECT_LT(peak, 400u << 20);

  const TXLSWorksheet& sheet = reader.Sheets(0);
  EXPECT_EQ(sheet.LastRow(), kLines);
  EXPECT_EQ(sheet.LastCol(), 12);
  EXPECT_EQ(sheet.AsString(0, 0), "商品名称");
  for (const int line : {1, 500000, kLines}) {
    EXPECT_EQ(sheet.AsString(0, line), GoodsName(NameOf(line))) << line;
    EXPECT_EQ(sheet.AsString(3, line), std::to_string(line % 500 + 1)) << line;
    EXPECT_EQ(sheet.AsString(5, line), std::to_string(line % 100000) + ".25") << line;
    EXPECT_EQ(sheet.AsString(8, line), OwnCode(line)) << line;
    EXPECT_EQ(sheet.AsString(12, line), std::to_string(line % 100) + ".5") << line;
  }
}

// Writes a package whose part `name` holds `start`, then as many pieces as deflate into 2 MB,
// then `end`; reads it and prints what happened. Each piece is a long run of one empty element
// with every 100th (or `every`th) of them carrying a random number: alone the element would deflate
// a thousandfold, which the reader refuses at once, but so the part inflates some 75-fold, under
// the hundredfold the reader lets through: the most content per compressed byte a file can make
// the reader take in. The read must end within seconds.
void ReadTwoMegabytes(const char* what, const std::string& name, const std::string& start,
                      const std::string& item, const std::string& numbered,
                      const std::string& pieceStart, const std::string& pieceEnd,
                      const std::string& end, int every = 100) {
  test::TTempDir dir;
  const std::string path = dir.File("worst.xlsx");
  uint64_t xmlBytes = 0;
  {
    TZipFileWriter zip(path, 9);
    WritePackage(zip);
    for (const char* other : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
      if (name == other) continue;
      zip.Add(other,
              name == "xl/sharedStrings.xml"
                  ? std::string(kWorksheetStart) + "</worksheet>"
                  : R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)");
    }
    zip.Begin(name);
    zip.Write(start);
    uint32_t random = 12345;
    while (zip.Compressed() < (2u << 20)) {
      std::string x = pieceStart;
      for (int i = 0; i < 16384; ++i) {
        if (i % every == 0) {
          random = random * 1103515245 + 12345;
          x += numbered.substr(0, numbered.find('#')) + std::to_string(random >> 16 & 0x7FFF) +
               numbered.substr(numbered.find('#') + 1);
        } else {
          x += item;
        }
      }
      x += pieceEnd;
      xmlBytes += x.size();
      zip.Write(x);
    }
    zip.Write(end);
    zip.End();
    zip.Close();
  }
  ResetPeakMemory();
  const auto begin = std::chrono::steady_clock::now();
  TXLSReader reader;
  reader.SetFilename(path);
  std::string outcome = "read";
  try {
    reader.Read();
  } catch (const EXLSError& e) {
    outcome = e.what();
  }
  const double seconds = SecondsSince(begin);
  std::printf("%.1f MB of XML of %s in a %.1f MB file: %s in %.2f s, peak memory %.1f MiB\n",
              static_cast<double>(xmlBytes) / 1e6, what,
              static_cast<double>(std::ifstream(path, std::ios::ate).tellg()) / 1e6,
              outcome.c_str(), seconds, static_cast<double>(PeakMemory()) / (1 << 20));
  EXPECT_LT(seconds, 10);
}

TEST(LargeWorkbooks, TwoMegabytesOfEmptyCellsReadWithinSeconds) {
  // Rows of 16,384 cells without references, so each row is full.
  ReadTwoMegabytes("empty cells", "xl/worksheets/sheet1.xml",
                   std::string(kWorksheetStart) + "<sheetData>", "<c/>", "<c s=\"#\"/>", "<row>",
                   "</row>", "</sheetData></worksheet>");
}

TEST(LargeWorkbooks, TwoMegabytesOfEmptySharedStringsReadWithinSeconds) {
  ReadTwoMegabytes("empty shared strings", "xl/sharedStrings.xml",
                   R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)",
                   "<si/>", "<si><t>#</t></si>", "", "", "</sst>");
}

TEST(LargeWorkbooks, TwoMegabytesOfRunsReadWithinSeconds) {
  ReadTwoMegabytes("runs of one shared string", "xl/sharedStrings.xml",
                   R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si>)",
                   "<r><t/></r>", "<r><t>#</t></r>", "", "", "</si></sst>", 40);
}

TEST(LargeWorkbooks, TwoMegabytesOfForeignElementsReadWithinSeconds) {
  // Elements of two prefixes bound to no namespace, in turn, under as many namespace
  // declarations as the reader allows: each is looked up among all of them.
  std::string declarations;
  for (int i = 0; i < 127; ++i)
    declarations += " xmlns:n" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
  ReadTwoMegabytes(
      "foreign elements", "xl/worksheets/sheet1.xml",
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")" +
          declarations + "><sheetData><row>",
      "<q:c/><p:c/>", "<q:c s=\"#\"/>", "", "", "</row></sheetData></worksheet>", 40);
}

TEST(LargeWorkbooks, TwoMegabytesOfArrayFormulasReadWithinSeconds) {
  // Every cell the master of an array area, each of which every later cell is looked up in.
  ReadTwoMegabytes("array formulas", "xl/worksheets/sheet1.xml",
                   std::string(kWorksheetStart) + "<sheetData>",
                   R"(<c><f t="array" ref="A1:B2">1</f></c>)", R"(<c s="#"/>)", "<row>", "</row>",
                   "</sheetData></worksheet>", 6);
}

}  // namespace
}  // namespace vantrel
