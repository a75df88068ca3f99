// Damaged packages must end in an exception with a message: never a crash, a hang or unbounded
// memory. The packages are built in code and then cut, flipped or filled with nonsense.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/CellReference.h"
#include "workbook/xlsx/XlsxReader.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::TXlsxBuilder;

// Reads the bytes as an .xlsx package; returns "" on success, else the message. `content`
// receives every sheet's name and cell texts.
std::string TryRead(const std::string& bytes, std::string* content = nullptr) {
  TWorkbookData data;
  TMemoryStream stream(bytes.data(), bytes.size());
  try {
    TXLSReadXLSX reader(data);
    reader.Read(stream);
  } catch (const EXLSError& e) {
    EXPECT_NE(std::string(e.what()), "");
    return e.what();
  }
  if (content) {
    for (int i = 0; i < data.worksheets.Count(); ++i) {
      const TWorksheetData& sheet = data.worksheets.WorksheetData(i);
      *content += sheet.Name() + "\n";
      for (int r = 0; r <= sheet.LastRow(); ++r)
        for (int c = 0; c <= sheet.LastCol(); ++c) *content += sheet.AsString(c, r) + "|";
    }
  }
  return "";
}

std::string SampleWorkbook() {
  TXlsxBuilder b;
  std::string rows;
  for (int r = 1; r <= 60; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
            std::to_string(r % 3) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 1.25) + "</v></c><c r=\"C" + std::to_string(r) + "\"><f>B" +
            std::to_string(r) + "*2</f><v>" + std::to_string(r * 2.5) + "</v></c></row>";
  }
  b.SharedStrings(
       "<si><t>钢筋</t></si><si><r><t>水</t></r><r><rPr><b/></rPr><t>泥</t></r></"
       "si><si><t>a&amp;b</t></si>")
      .Sheet("销售清单", R"(<dimension ref="A1:C60"/><sheetData>)" + rows + "</sheetData>")
      .Part(
          "xl/styles.xml",
          R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="宋体"/></font></fonts><cellXfs count="1"><xf numFmtId="0" fontId="0"/></cellXfs></styleSheet>)")
      .WorkbookRel(TXlsxBuilder::Rel("rId3", "styles", "styles.xml"));
  return b.Build();
}

TEST(BadInput, TheSampleReads) {
  EXPECT_EQ(TryRead(SampleWorkbook()), "");
}

TEST(BadInput, TruncatedPackagesFailOrLoseNothing) {
  // A cut inside the central directory leaves every member whole: the walk over the local headers
  // then reads the whole workbook. Any other cut must fail.
  const std::string good = SampleWorkbook();
  std::string whole;
  ASSERT_EQ(TryRead(good, &whole), "");
  for (size_t cut = 0; cut < good.size(); cut += 37) {
    std::string content;
    if (TryRead(good.substr(0, cut), &content).empty()) {
      EXPECT_EQ(content, whole) << "a package cut at " << cut << " of " << good.size();
    }
  }
}

// The offset of the `nth` occurrence (from 0) of `what` in `bytes`.
size_t Find(const std::string& bytes, const std::string& what, int nth = 0) {
  size_t at = bytes.find(what);
  for (; nth > 0 && at != std::string::npos; --nth) at = bytes.find(what, at + 1);
  if (at == std::string::npos) ADD_FAILURE() << "not in the package: " << what;
  return at == std::string::npos ? 0 : at;
}

// Damage at known places of the package: each read fails with its own message, or reads every
// cell of the whole package.
TEST(BadInput, DamagedBytesFailClearlyOrLoseNothing) {
  const std::string good = SampleWorkbook();
  std::string whole;
  ASSERT_EQ(TryRead(good, &whole), "");
  const std::string sheet = "xl/worksheets/sheet1.xml";
  struct TCase {
    const char* name;
    std::function<void(std::string&)> damage;
    std::string error;  // empty: the read gives every cell of the whole package
  };
  const TCase cases[] = {
      // Without a readable central directory the local headers are walked.
      {"end record signature", [](std::string& b) { b[Find(b, "PK\x05\x06")] = 'X'; }, ""},
      {"first central directory entry signature",
       [](std::string& b) { b[Find(b, "PK\x01\x02") + 3] = 9; }, ""},
      {"local header signature of the sheet", [&](std::string& b) { b[Find(b, sheet) - 30] = 'X'; },
       "Unknown zip file"},
      {"deflate block type of the sheet",
       [&](std::string& b) { b[Find(b, sheet) + sheet.size()] = '\xFF'; }, "ZLib decompress error"},
      // Member names are compared without regard to case.
      {"letter case of the workbook part's names",
       [](std::string& b) {
         b[Find(b, "xl/workbook.xml") + 3] = 'W';
         b[Find(b, "xl/workbook.xml") + 3] = 'W';
       },
       ""},
      {"name of the shared strings in both directories",
       [](std::string& b) {
         b[Find(b, "xl/sharedStrings.xml") + 4] = 'X';
         b[Find(b, "xl/sharedStrings.xml") + 4] = 'X';
       },
       "Can not find file xl/sharedStrings.xml in ZIP"},
      {"compressed size of the sheet in both headers",
       [&](std::string& b) {
         b[Find(b, sheet) - 12] = 1;
         b[Find(b, sheet, 1) - 26] = 1;
       },
       "Unexcpected end of file in XML"},
  };
  for (const TCase& c : cases) {
    std::string bad = good;
    c.damage(bad);
    std::string content;
    const std::string error = TryRead(bad, &content);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(content, whole);
    }
  }
}

TEST(BadInput, NonsenseAndAbsurdHeaders) {
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (auto& c : noise) c = static_cast<char>(random() & 0xFF);
  EXPECT_NE(TryRead(""), "");
  EXPECT_NE(TryRead("PK\x03\x04"), "");
  EXPECT_NE(TryRead("PK\x03\x04" + noise), "");
  EXPECT_NE(TryRead(noise), "");

  // Sizes near 4 GiB in every header of every member.
  std::string absurd = SampleWorkbook();
  for (size_t i = 0; i + 4 <= absurd.size(); ++i) {
    const uint32_t sig = static_cast<uint8_t>(absurd[i]) |
                         static_cast<uint8_t>(absurd[i + 1]) << 8 |
                         static_cast<uint8_t>(absurd[i + 2]) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(absurd[i + 3])) << 24;
    size_t sizes = 0;
    if (sig == 0x04034B50) sizes = i + 18;  // local header: compressed, uncompressed
    if (sig == 0x02014B50) sizes = i + 20;  // central directory entry
    if (sizes)
      for (size_t k = 0; k < 8; ++k) absurd[sizes + k] = '\xFF';
  }
  EXPECT_NE(TryRead(absurd), "");

  // An end record that claims 65,535 entries with names of 65,535 bytes.
  std::string many = SampleWorkbook();
  many[many.size() - 22 + 8] = '\xFF';
  many[many.size() - 22 + 9] = '\xFF';
  EXPECT_EQ(TryRead(many), "File is not a valid ZIP file");

  // 2 MB of blanks between two tags read as an empty sheet: the chunk grows to hold them (and
  // never beyond the part's own size).
  // (Blanks of four kinds in a pseudo-random order, so the part stays under the ratio limit.)
  std::string blanks(2000000, ' ');
  uint32_t seed = 11;
  for (char& c : blanks) {
    seed = seed * 1103515245u + 12345u;
    c = " \t\r\n"[(seed >> 16) & 3];
  }
  TXlsxBuilder big;
  big.Sheet("S", "<sheetData>" + blanks + "</sheetData>");
  EXPECT_EQ(TryRead(big.Build()), "");
}

TEST(BadInput, CellsOutOfOrderCostBoundedWork) {
  // Cells from right to left make the store rebuild their row for each cell: a few rows like that
  // read whole, a row as wide as a sheet is refused instead of costing its width squared.
  const auto reversedRows = [](int rows, int columns) {
    std::string data = "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
      data += "<row r=\"" + std::to_string(r) + "\">";
      for (int c = columns - 1; c >= 0; --c)
        data += "<c r=\"" + CellReferenceText(c, r - 1) + "\"><v>" + std::to_string(c) + "</v></c>";
      data += "</row>";
    }
    return TXlsxBuilder().Sheet("S", data + "</sheetData>").Build();
  };
  std::string content;
  EXPECT_EQ(TryRead(reversedRows(200, 13), &content), "");
  EXPECT_NE(content.find("|0|1|2|3|4|5|6|7|8|9|10|11|12|"), std::string::npos);
  EXPECT_EQ(TryRead(reversedRows(1, 16384)), "Too many cells out of order in worksheet \"S\"");
}

TEST(BadInput, AWorkbookListsAtMost65535Sheets) {
  std::string sheets;
  for (int i = 0; i < 65536; ++i)
    sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" +
              std::to_string(i * 7 % 9973) + "\" r:id=\"rId11\"/>";
  EXPECT_EQ(TryRead(TXlsxBuilder().Sheet("S", "").SheetsElement(sheets).Build()),
            "More than 65535 sheets in workbook");
}

// Raw deflate of `data` ending at a full flush: such pieces join into one valid stream.
// The time such a read takes is measured by the limits programs.
TEST(BadInput, TwoMegabytesThatInflateAThousandfoldFail) {
  EXPECT_EQ(TryRead(test::InflationBombWorkbook()),
            "ZIP file xl/worksheets/sheet1.xml inflates more than 100-fold");
}

TEST(BadInput, KeptItemsAreBoundedByTheFileSize) {
  // Empty items deflate to almost nothing but cost memory each: a small file may hold at most
  // 1,048,576 shared strings, and a string at most 32,767 runs. Every 10th item holds a number,
  // so that the parts inflate less than a hundredfold.
  const auto items = [](int count, const std::string& open, const std::string& close) {
    std::string x;
    for (int i = 0; i < count; ++i)
      x += open + (i % 10 ? "" : std::to_string(static_cast<uint32_t>(i) * 2654435761u >> 16)) +
           close;
    return x;
  };
  const std::string many = TXlsxBuilder()
                               .SharedStrings(items((1 << 20) + 1, "<si><t>", "</t></si>"))
                               .Sheet("S", "")
                               .Build();
  EXPECT_EQ(TryRead(many), "More than 1048576 shared strings in a file of " +
                               std::to_string(many.size()) + " bytes");

  const std::string runs = items(32767, "<r><t>x", "</t></r>");
  EXPECT_EQ(TryRead(TXlsxBuilder().SharedStrings("<si>" + runs + "</si>").Sheet("S", "").Build()),
            "");
  EXPECT_EQ(
      TryRead(
          TXlsxBuilder().SharedStrings("<si>" + runs + "<r><t/></r></si>").Sheet("S", "").Build()),
      "Rich text with more than 32767 runs");
}

}  // namespace
}  // namespace vantrel
