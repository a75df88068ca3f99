// Reading whole .xlsx workbooks through the reader component, from packages built in code.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::TXlsxBuilder;

// Writes the bytes as book.xlsx in a temporary folder and reads them while the file exists. dir
// ends with this call, so the tests check only what the returned reader holds after Read.
std::unique_ptr<TXLSReader> Read(const std::string& bytes) {
  test::TTempDir dir;
  auto reader = std::make_unique<TXLSReader>();
  reader->SetFilename(dir.Write("book.xlsx", bytes));
  reader->Read();
  return reader;
}

// Reads the bytes and returns the EXLSError message, or "(no error)" when the read succeeds.
std::string ReadError(const std::string& bytes) {
  try {
    Read(bytes);
  } catch (const EXLSError& e) {
    return e.what();
  }
  return "(no error)";
}

// Wraps the cells in a row with the 1-based number r. AsString and the cell store take 0-based
// (column, row), so Row(1, ...) is row 0 there.
std::string Row(int r, const std::string& cells) {
  return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

TEST(XlsxReader, SheetsInTheOrderOfTheSheetsElement) {
  TXlsxBuilder b;
  // SheetsElement replaces the workbook's sheets list, so that list's order, not the order of the
  // Sheet calls, sets the sheet indexes.
  b.Sheet("First", "<sheetData>" + Row(1, R"(<c r="A1"><v>1</v></c>)") + "</sheetData>")
      .Sheet("Second", "<sheetData>" + Row(1, R"(<c r="A1"><v>2</v></c>)") + "</sheetData>")
      .Sheet("Third", "")
      .SheetsElement(
          R"(<sheet name="Second" sheetId="3" r:id="rId12"/><sheet name="First" sheetId="1" r:id="rId11"/><sheet name="Third" sheetId="2" r:id="rId13"/>)");
  auto r = Read(b.Build());
  ASSERT_EQ(r->SheetCount(), 3);
  // Index 0 is Second: it was built second but is listed first. sheetId plays no part in the
  // order.
  EXPECT_EQ(r->Sheets(0).Name(), "Second");
  EXPECT_EQ(r->Sheets(0).AsString(0, 0), "2");
  EXPECT_EQ(r->Sheets(1).AsString(0, 0), "1");
  EXPECT_EQ(r->Version(), xvExcel2007);
}

TEST(XlsxReader, SharedStrings) {
  TXlsxBuilder b;
  b.SharedStrings(
       "<si><t>plain</t></si>"
       "<si><r><t>lead </t></r><r><rPr><b/><sz val=\"11\"/></rPr><t>bold</t></r></si>"
       "<si/>"
       "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr "
       "fontId=\"1\"/></si>"
       "<si><t xml:space=\"preserve\"> a&amp;b </t></si>")
      .Sheet("S", "<sheetData>" +
                      Row(1, R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                             R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c>)"
                             R"(<c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>x</v></c>)") +
                      "</sheetData>");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  EXPECT_EQ(s.AsString(0, 0), "plain");
  // Run texts join with no separator: "lead " + "bold".
  EXPECT_EQ(s.AsString(1, 0), "lead bold");
  EXPECT_EQ(s.AsString(2, 0), "");
  EXPECT_EQ(s.AsString(3, 0), "東京");  // the phonetic run stays out of the text
  EXPECT_EQ(s.AsString(4, 0), " a&b ");
  EXPECT_EQ(s.AsString(5, 0), "plain");  // an index that is no number reads as 0
  const TSharedStringTable& sst = r->Data().strings;
  // All five si elements count, the empty one included.
  ASSERT_EQ(sst.Count(), 5);
  // The leading run without properties is the unformatted start: one formatted run, at 5.
  ASSERT_EQ(sst.FontRuns(1).size(), 1u);
  EXPECT_EQ(sst.FontRuns(1)[0].first, 5u);
  // A run's font is an index into the style sheet's fonts, so the bold run's properties are found
  // there.
  const TXLSFont& bold = r->Data().styles.fonts.at(sst.FontRuns(1)[0].font);
  EXPECT_TRUE(bold.bold);
  EXPECT_EQ(bold.size, 11);
}

TEST(XlsxReader, RunFontsAreFoundOrAddedOnce) {
  TXlsxBuilder b;
  // The style sheet holds a plain font at 0 and two equal bold size-11 fonts at 1 and 2.
  b.Part(
       "xl/styles.xml",
       R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts>)"
       R"(<font><sz val="11"/></font><font><b/><sz val="11"/></font><font><b/><sz val="11"/></font>)"
       R"(</fonts></styleSheet>)")
      .WorkbookRel(TXlsxBuilder::Rel("rId3", "styles", "styles.xml"))
      .SharedStrings(
          R"(<si><r><rPr><b/><sz val="11"/></rPr><t>a</t></r><r><rPr><i/></rPr><t>b</t></r></si>)"
          R"(<si><r><rPr><i/></rPr><t>c</t></r><r><rPr><sz val="-0"/><i/></rPr><t>d</t></r></si>)")
      .Sheet("S", "");
  auto r = Read(b.Build());
  const TSharedStringTable& sst = r->Data().strings;
  // The first equal font of the style sheet; a new font once, however often runs use it (a size
  // of -0 equals one of 0).
  const std::vector<TFontRun> first = {{0, 1}, {1, 3}}, second = {{0, 3}, {1, 3}};
  // Run "a" matches font 1, the first of the two equal ones, not font 2. Run "b", italic only,
  // matches no font and is added as font 3.
  EXPECT_EQ(sst.FontRuns(0), first);
  // Runs "c" and "d" both reuse font 3, so d's size of -0 compares equal to a run with no size at
  // all.
  EXPECT_EQ(sst.FontRuns(1), second);
  // The three fonts of the style sheet plus the one added give 4.
  EXPECT_EQ(r->Data().styles.fonts.size(), 4u);
}

TEST(XlsxReader, RunsStartWhereTheTextBeforeThemEnds) {
  // Run positions count UTF-16 units: "中" is one, "𠀀" two.
  std::string runs, text;
  std::vector<TFontRun> expected;
  uint32_t at = 0;
  for (int i = 0; i < 300; ++i) {
    // The texts cycle through one BMP character, a supplementary character followed by x, and
    // empty text.
    const std::string t = i % 3 == 0 ? "中" : i % 3 == 1 ? "𠀀x" : "";
    // Run 0 has no entry. Each later run starts at the UTF-16 count so far. The expected font
    // values are never compared; only the start positions are.
    if (i > 0) expected.push_back({at, static_cast<uint32_t>(i % 2 ? 1 : 0)});
    runs += i % 2 ? "<r><rPr><b/></rPr><t>" + t + "</t></r>" : "<r><t>" + t + "</t></r>";
    text += t;
    // The lengths per cycle are 1, then 2 + 1 = 3, then 0. For example, the run at i = 3 starts at
    // 1 + 3 + 0 = 4.
    at += i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 0;
  }
  auto r = Read(
      TXlsxBuilder()
          .SharedStrings("<si>" + runs + "</si>")
          .Sheet("S", "<sheetData>" + Row(1, R"(<c r="A1" t="s"><v>0</v></c>)") + "</sheetData>")
          .Build());
  EXPECT_EQ(r->Sheets(0).AsString(0, 0), text);
  std::vector<TFontRun> runsRead = r->Data().strings.FontRuns(0);
  // Empty runs still get an entry, so runs 1 to 299 give 299 entries.
  ASSERT_EQ(runsRead.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(runsRead[i].first, expected[i].first) << i;
  // Every bold run has the one bold font.
  EXPECT_EQ(r->Data().styles.fonts.at(runsRead[0].font).bold, true);
  EXPECT_EQ(runsRead[2].font, runsRead[0].font);
}

TEST(XlsxReader, CellValuesByType) {
  TXlsxBuilder b;
  b.Sheet(
      "S",
      "<sheetData>" +
          Row(1,
              R"(<c r="A1"><v>1.5E+2</v></c>)"
              R"(<c r="B1" t="b"><v>1</v></c>)"
              R"(<c r="C1" t="e"><v>#N/A</v></c>)"
              R"(<c r="D1" s="4"/>)"
              R"(<c r="E1" t="str"><v>sheetjs text</v></c>)"
              R"(<c r="F1" t="inlineStr"><is><t>inline</t></is></c>)"
              R"(<c r="G1" t="inlineStr"><is><r><t>run</t></r><r><rPr><i/></rPr><t>s</t></r></is></c>)"
              R"(<c r="H1" t="d"><v>2024-01-01</v></c>)"
              R"(<c r="I1" t="inlineStr"><v>1.</v></c>)"
              R"(<c r="J1"><v>0.1</v></c>)"
              R"(<c r="K1"><v>1E-13</v></c>)"
              R"(<c r="L1"><v>12345678901234567890</v></c>)") +
          "</sheetData>");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  // 1.5E+2 shows as 150, and boolean 1 as TRUE. D1, which has only a style, is blank. G1's rich
  // inline runs join into "runs". The 20-digit number shows with 15 significant digits in exponent
  // form.
  const char* texts[] = {"150",  "TRUE", "#N/A", "",    "sheetjs text", "inline",
                         "runs", "",     "",     "0.1", "1E-13",        "1.23456789012346E19"};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(s.AsString(c, 0), texts[c]) << c;
  const TXLSCellStore& cells = s.Data().Cells();
  // D1 is stored as a blank cell that carries its style 4.
  EXPECT_EQ(cells.CellKind(3, 0), ckBlank);
  TCellValue v;
  ASSERT_TRUE(cells.FindCell(3, 0, v));
  EXPECT_EQ(v.style, 4);
  EXPECT_EQ(cells.CellKind(7, 0), ckNone);  // a date without a formula is not stored
  EXPECT_EQ(cells.CellKind(8, 0), ckNone);  // nor an inline string given as a value
}

// openpyxl writes an empty string as an inline-string cell without text. Such a cell is empty
// (keeping its style); it never takes the text of an inline string before it.
TEST(XlsxReader, InlineStringCellWithoutTextIsEmpty) {
  TXlsxBuilder b;
  b.Sheet("S", "<sheetData>" +
                   Row(1, R"(<c r="A1" t="inlineStr"><is><t>钢筋</t></is></c>)"
                          R"(<c r="B1" t="inlineStr"/>)"
                          R"(<c r="C1" t="inlineStr" s="2"></c>)") +
                   Row(2, R"(<c r="A2" t="inlineStr"><is><t>1080207050000000000</t></is></c>)"
                          R"(<c r="B2" t="inlineStr"/>)"
                          R"(<c r="C2" t="inlineStr"><is></is></c>)") +
                   "</sheetData>");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  EXPECT_EQ(s.AsString(0, 0), "钢筋");
  // The 19-digit inline string stays text and is not turned into a number.
  EXPECT_EQ(s.AsString(0, 1), "1080207050000000000");
  // Columns B and C of both rows are self-closing, empty, or hold an empty is element, and every
  // one reads as empty rather than as A's text.
  for (int row = 0; row < 2; ++row)
    for (int col = 1; col < 3; ++col) EXPECT_EQ(s.AsString(col, row), "") << col << "," << row;
  const TXLSCellStore& cells = s.Data().Cells();
  // B1 is kept as a blank cell, not dropped.
  EXPECT_EQ(cells.CellKind(1, 0), ckBlank);
  TCellValue v;
  // C1 keeps its style 2 although it has no text.
  ASSERT_TRUE(cells.FindCell(2, 0, v));
  EXPECT_EQ(v.style, 2);
}

// A cell may hold 32,767 characters: such texts read whole, as shared strings and as inline
// strings, written as UTF-8 or as numeric character references (eight bytes a character).
TEST(XlsxReader, LongestTextsReadWhole) {
  // Varied characters (U+4E00 to U+9FA5), so the parts do not compress beyond the ZIP reader's
  // ratio limit.
  std::string chinese, escaped;
  // A linear congruential sequence with a fixed seed, so every run of the test builds the same
  // text.
  uint32_t seed = 7;
  for (int i = 0; i < 32767; ++i) {
    seed = seed * 1103515245u + 12345u;
    // c falls in [0x4E00, 0x9FA5), a range where each character takes three bytes in UTF-8.
    const uint32_t c = 0x4E00 + (seed >> 8) % (0x9FA5 - 0x4E00);
    // Three-byte UTF-8: 1110 followed by bits 12 to 15, then 10 followed by bits 6 to 11, then 10
    // followed by bits 0 to 5.
    chinese += static_cast<char>(0xE0 | (c >> 12));
    chinese += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    chinese += static_cast<char>(0x80 | (c & 0x3F));
    // The codes lie between 19968 and 40868, so each reference has five decimal digits.
    escaped += "&#" + std::to_string(c) + ";";
  }
  const std::string longest = chinese;
  // substr counts bytes, and 25000 characters at three bytes each end on a character boundary.
  const std::string shorter = chinese.substr(0, 25000 * 3);
  TXlsxBuilder b;
  b.SharedStrings("<si><t>" + shorter + "</t></si><si><t>" + longest + "</t></si>")
      .Sheet("S", "<sheetData>" +
                      Row(1, R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)") +
                      Row(2, R"(<c r="A2" t="inlineStr"><is><t>)" + longest + "</t></is></c>" +
                                 R"(<c r="B2" t="inlineStr"><is><t>)" + escaped + "</t></is></c>") +
                      "</sheetData>");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  EXPECT_EQ(s.AsString(0, 0), shorter);
  // The longest text reads whole in each form: as a shared string, as inline UTF-8 and as inline
  // references.
  EXPECT_EQ(s.AsString(1, 0), longest);
  EXPECT_EQ(s.AsString(0, 1), longest);
  EXPECT_EQ(s.AsString(1, 1), longest);
}

// Cells of the plain shape (<c> with r, s and t, then one <v> or nothing) are read straight from
// the bytes, every other shape through the element events. The same sheet written so that every
// cell must take the events (a line break after each start tag) reads the same, cell for cell,
// over parts long enough that chunk ends fall inside cells at every point of their markup.
TEST(XlsxReader, CellsOfThePlainShapeReadLikeAnyOther) {
  // Each '#' is replaced by the row number. The shapes include extra spaces, a single-quoted
  // attribute, cm, CDATA, a missing r, a large style number and an unknown type.
  const std::vector<std::string> shapes = {
      R"(<c r="A#"><v>1.5</v></c>)",
      R"(<c r="B#" t="s"><v>1</v></c>)",
      R"(<c r="C#" s="3"/>)",
      R"(<c r="D#" t="str"><v>a&amp;b</v></c>)",
      R"(<c r="E#" t="b" s="2"><v>1</v></c>)",
      R"(<c r="F#"><f>1+1</f><v>2</v></c>)",
      R"(<c r="G#" t="e"><v>#N/A</v></c>)",
      R"(<c s="1"><v>7</v></c>)",
      R"(<c r="I#" t="inlineStr"><is><t>x</t></is></c>)",
      R"(<c r="J#" t='n'><v>3</v></c>)",
      R"(<c r="K#" cm="1"><v>4</v></c>)",
      R"(<c r="L#"></c>)",
      R"(<c   r="M#"  s="5"   ><v> 5 </v></c>)",
      R"(<c r="N#" t="s"><v>0</v></c>)",
      R"(<c r="O#"><v>12345678901234567890</v></c>)",
      R"(<c r="P#" t="str"><v><![CDATA[c<d]]></v></c>)",
      R"(<c r="Q#" s="70000" t="x"><v>9</v></c>)",
      R"(<c r="R#" t="str"><v></v></c>)",
  };
  std::string plain, evented;
  // 1500 rows of cells written both ways: plain for the fast path and slow for the evented one.
  for (int row = 1; row <= 1500; ++row) {
    std::string cells, slow;
    for (size_t k = 0; k < shapes.size(); ++k) {
      // Rows differ in which shapes they hold, so chunk ends fall at ever other places.
      if ((row + static_cast<int>(k)) % 5 == 0) continue;
      std::string cell = shapes[k];
      const size_t hash = cell.find('#');
      if (hash != std::string::npos) cell.replace(hash, 1, std::to_string(row));
      cells += cell;
      // Only a cell that ends in /> is self-closing; among these shapes that is C's alone. It
      // becomes an open and a close tag with a line break between them.
      const size_t selfClosing = cell.find("/>");
      if (selfClosing != std::string::npos && selfClosing + 2 == cell.size())
        cell.replace(selfClosing, 2, ">\n</c>");
      else
        cell.insert(cell.find('>') + 1, "\n");
      slow += cell;
    }
    plain += Row(row, cells);
    evented += Row(row, slow);
  }
  auto read = [](const std::string& data) {
    TXlsxBuilder b;
    b.SharedStrings("<si><t>first</t></si><si><t>second</t></si>")
        .Sheet("S", "<sheetData>" + data + "</sheetData>");
    return Read(b.Build());
  };
  // Checks that the plain input is over 131072 bytes long.
  ASSERT_GT(plain.size(), 4u * 32768);
  auto fast = read(plain);
  auto slow = read(evented);
  const TXLSCellStore& a = fast->Sheets(0).Data().Cells();
  const TXLSCellStore& e = slow->Sheets(0).Data().Cells();
  // 1500 rows give a last 0-based row of 1499.
  ASSERT_EQ(a.MaxRow(), 1499);
  ASSERT_EQ(a.MaxCol(), e.MaxCol());
  int stored = 0;
  for (int row = 0; row <= a.MaxRow(); ++row) {
    for (int col = 0; col <= a.MaxCol(); ++col) {
      TCellValue x, y;
      const bool has = a.FindCell(col, row, x);
      // Both reads must first agree on which cells exist, and then on kind, style and text.
      ASSERT_EQ(has, e.FindCell(col, row, y)) << col << "," << row;
      stored += has;
      if (!has) continue;
      ASSERT_EQ(x.kind, y.kind) << col << "," << row;
      ASSERT_EQ(x.style, y.style) << col << "," << row;
      ASSERT_EQ(fast->Sheets(0).AsString(col, row), slow->Sheets(0).AsString(col, row))
          << col << "," << row;
    }
  }
  // Each row skips 3 or 4 of the 18 shapes. More than 10 stored cells per row on average shows
  // that most cells were kept.
  EXPECT_GT(stored, 1500 * 10);
  EXPECT_EQ(fast->Sheets(0).AsString(0, 0), "1.5");
  // B1 holds shared-string index 1, which is "second".
  EXPECT_EQ(fast->Sheets(0).AsString(1, 0), "second");
  // Column 12 is M, whose padded value " 5 " reads as 5.
  EXPECT_EQ(fast->Sheets(0).AsString(12, 0), "5");
}

TEST(XlsxReader, FormulaCellsKeepTheirCachedResults) {
  TXlsxBuilder b;
  b.SharedStrings("<si><t>zero</t></si><si><t>one</t></si>")
      .Sheet(
          "S",
          "<sheetData>" +
              Row(1, R"(<c r="A1"><f>B1*C1</f><v>113</v></c>)"
                     R"(<c r="B1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"
                     R"(<c r="C1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)"
                     R"(<c r="D1" t="b"><f>TRUE()</f><v>1</v></c>)"
                     R"(<c r="E1" t="s"><f>T("one")</f><v>1</v></c>)"
                     R"(<c r="F1" t="inlineStr"><f>"x"</f><is><t>x</t></is></c>)"
                     R"(<c r="G1"><f>NOW()</f></c>)") +
              Row(2, R"(<c r="A2"><f t="shared" ref="A2:A4" si="0">B2+1</f><v>5</v></c>)") +
              Row(3, R"(<c r="A3"><f t="shared" si="0"/><v>6</v></c>)") +
              Row(4, R"(<c r="A4"><f t="shared" si="0"/><v>7</v></c>)") +
              Row(5,
                  R"(<c r="A5"><f t="array" ref="A5:B6">{1,2;3,4}</f><v>1</v></c><c r="B5"><v>2</v></c>)") +
              Row(6, R"(<c r="A6"><v>3</v></c><c r="B6"><v>4</v></c><c r="C6"><v>9</v></c>)") +
              "</sheetData>");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  // Each cached value is kept by its type. G1, a formula with no cached value, reads as 0.
  const char* row1[] = {"113", "#DIV/0!", "ab", "TRUE", "one", "x", "0"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(s.AsString(c, 0), row1[c]) << c;
  // The shared-formula followers A3 and A4 keep their own cached values, 6 and 7.
  EXPECT_EQ(s.AsString(0, 2), "6");
  EXPECT_EQ(s.AsString(0, 3), "7");
  const TXLSCellStore& cells = s.Data().Cells();
  // A follower of a shared formula counts as a formula cell.
  EXPECT_EQ(cells.CellKind(0, 2), ckFormulaNumber);
  // Cells inside the array area are members of its formula; C6 lies outside.
  EXPECT_EQ(cells.CellKind(1, 5), ckFormulaNumber);
  EXPECT_EQ(s.AsString(1, 5), "4");
  // C6 lies outside A5:B6 and keeps its plain stored kind.
  EXPECT_EQ(cells.CellKind(2, 5), ckInt8);
}

TEST(XlsxReader, FormulaFailures) {
  TXlsxBuilder b;
  b.Sheet("S", "<sheetData>" + Row(1, R"(<c r="A1" t="d"><f>TODAY()</f><v>2024-01-01</v></c>)") +
                   "</sheetData>");
  // A date-typed cell that has a formula throws. In CellValuesByType, a date without a formula was
  // dropped silently instead.
  EXPECT_EQ(ReadError(b.Build()), "Date cells not supported");
}

TEST(XlsxReader, UsedArea) {
  // Returns the declared first and last row and column from the dimension element, then the
  // sheet's last row and column from its cells, all 0-based, with -1 for none.
  auto area = [](const std::string& content) {
    TXlsxBuilder b;
    b.Sheet("S", content);
    auto r = Read(b.Build());
    const TWorksheetData& d = r->Sheets(0).Data();
    return std::to_string(d.DeclaredFirstRow()) + " " + std::to_string(d.DeclaredLastRow()) + " " +
           std::to_string(d.DeclaredFirstCol()) + " " + std::to_string(d.DeclaredLastCol()) +
           " / " + std::to_string(r->Sheets(0).LastRow()) + " " +
           std::to_string(r->Sheets(0).LastCol());
  };
  const std::string cells = "<sheetData>" + Row(1, R"(<c r="A1"><v>1</v></c>)") +
                            Row(40, R"(<c r="B40"><v>2</v></c>)") + "</sheetData>";
  // A1:C10 gives rows 0 to 9 and columns 0 to 2. The cells reach row 39. LastCol is 2 here but 1
  // without the dimension, so the declared area widens it.
  EXPECT_EQ(area(R"(<dimension ref="A1:C10"/>)" + cells), "0 9 0 2 / 39 2");
  // No dimension: the declared area stays -1; the cells still count for the last row.
  EXPECT_EQ(area(cells), "-1 -1 -1 -1 / 39 1");
  // WPS Office declares A1 whatever the sheet holds.
  EXPECT_EQ(area(R"(<dimension ref="A1"/>)" + cells), "0 0 0 0 / 39 1");
  // The ref counts only as the first attribute.
  EXPECT_EQ(area(R"(<dimension x="1" ref="A1:C10"/>)"), "-1 -1 -1 -1 / -1 -1");
}

TEST(XlsxReader, RowsAndCellsWithoutReferences) {
  TXlsxBuilder b;
  b.Sheet(
      "S",
      R"(<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row ht="15" hidden="1"><c><v>3</v></c><c r="D2"><v>4</v></c><c><v>5</v></c></row><row r="5"><c r="a5"><v>6</v></c></row></sheetData>)");
  auto r = Read(b.Build());
  const TXLSWorksheet& s = r->Sheets(0);
  // A row without r follows the previous row, and a cell without r follows the previous cell, so
  // the third cell of row 2, after D2, lands in E2.
  EXPECT_EQ(s.AsString(0, 0), "1");
  EXPECT_EQ(s.AsString(1, 0), "2");
  EXPECT_EQ(s.AsString(0, 1), "3");
  EXPECT_EQ(s.AsString(3, 1), "4");
  EXPECT_EQ(s.AsString(4, 1), "5");
  // The lower-case reference a5 reads as A5.
  EXPECT_EQ(s.AsString(0, 4), "6");
  // Row 2 holds columns A to E, which gives 5; row 3 holds nothing.
  EXPECT_EQ(s.Data().Cells().RowColumnCount(1), 5);
  EXPECT_EQ(s.Data().Cells().RowColumnCount(2), 0);
  TRowAttributes a;
  ASSERT_TRUE(s.Data().Cells().RowAttributes(1, a));
  // ht 15 points is stored as 300, in twentieths of a point.
  EXPECT_EQ(a.height, 300);
  EXPECT_EQ(a.flags & kRowHidden, kRowHidden);
}

TEST(XlsxReader, PrefixedPartsReadLikeUnprefixedOnes) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  TXlsxBuilder b;
  // Part writes the same part names the builder uses, with every element under a prefix bound to
  // the main namespace. The reads below succeed only if elements are matched by namespace rather
  // than by literal name.
  b.Sheet("S", "")
      .Part(
          "xl/workbook.xml",
          R"(<x:workbook xmlns:x=")" + main +
              R"(" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets><x:sheet name="S" sheetId="1" rel:id="rId11"/></x:sheets></x:workbook>)")
      .Part(
          "xl/worksheets/sheet1.xml",
          R"(<x:worksheet xmlns:x=")" + main +
              R"("><x:sheetData><x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1"><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>)")
      .SharedStrings("")
      .Part("xl/sharedStrings.xml",
            R"(<x:sst xmlns:x=")" + main + R"("><x:si><x:t>hello</x:t></x:si></x:sst>)");
  auto r = Read(b.Build());
  EXPECT_EQ(r->Sheets(0).AsString(0, 0), "hello");
  EXPECT_EQ(r->Sheets(0).AsString(1, 0), "7");
}

TEST(XlsxReader, PackageFailures) {
  {
    // A relationship attribute under a prefix that is not bound to the relationships namespace.
    TXlsxBuilder b;
    b.Sheet("S", "").SheetsElement(R"(<sheet name="S" sheetId="1" q:id="rId11"/>)");
    EXPECT_EQ(ReadError(b.Build()), "Can not find worksheet in OPC");
  }
  {
    TXlsxBuilder b;
    b.Sheet("S", "")
        .WorkbookRel(TXlsxBuilder::Rel("rId5", "dialogsheet", "dialogsheets/d.xml"))
        .SheetsElement(
            R"(<sheet name="S" sheetId="1" r:id="rId11"/><sheet name="D" sheetId="2" r:id="rId5"/>)");
    // rId5 is a dialogsheet relationship listed as a sheet, and fetching it as a worksheet fails
    // on its type.
    EXPECT_EQ(ReadError(b.Build()),
              "OPC Item is not of excpected type "
              "\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"");
  }
  {
    TXlsxBuilder b;
    b.Sheet("S", R"(<drawing r:id="rId1"/>)");
    // Each of these sheets references an rId with no relationship behind it, and the message names
    // the kind of part sought.
    EXPECT_EQ(ReadError(b.Build()), "Can not find Drawing in OPC");
  }
  {
    TXlsxBuilder b;
    b.Sheet("S", R"(<tableParts count="1"><tablePart r:id="rId4"/></tableParts>)");
    EXPECT_EQ(ReadError(b.Build()), "Can not find Table in OPC");
  }
  {
    TXlsxBuilder b;
    b.Sheet("S", R"(<legacyDrawing r:id="rId3"/>)");
    EXPECT_EQ(ReadError(b.Build()), "Can not find VmlDrawing rId3 in OPC");
  }
  {
    // The drawing is listed but its part is missing; its picture is missing in turn.
    TXlsxBuilder b;
    b.Sheet("S", R"(<drawing r:id="rId1"/>)")
        .Part("xl/worksheets/_rels/sheet1.xml.rels",
              TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "drawing", "../drawings/drawing1.xml")));
    // First build: the drawing relationship exists, but its part does not.
    EXPECT_EQ(ReadError(b.Build()), "Can not find file xl/drawings/drawing1.xml in ZIP");
    // Adding the drawing part moves the failure on to the image it embeds as rId7, which has no
    // relationship.
    b.Part(
        "xl/drawings/drawing1.xml",
        R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><xdr:pic><xdr:blipFill><a:blip r:embed="rId7"/></xdr:blipFill></xdr:pic></xdr:wsDr>)");
    EXPECT_EQ(ReadError(b.Build()), "Can not find Image in OPC");
  }
  {
    // A part below a worksheet that the workbook does not list.
    TXlsxBuilder b;
    b.Sheet("S", "")
        .WorkbookRel(TXlsxBuilder::Rel("rId9", "worksheet", "worksheets/hidden.xml"))
        .Part("xl/worksheets/_rels/hidden.xml.rels",
              TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "printerSettings", "../p/p1.bin")));
    // The failure names the relationship id of the worksheet that the workbook does not list.
    EXPECT_EQ(ReadError(b.Build()), "Unknown OPC sheet id \"rId9\"");
  }
}

TEST(XlsxReader, UnreadPartsOfListedSheetsAndChartSheets) {
  TXlsxBuilder b;
  b.Sheet("Data", "<sheetData>" + Row(1, R"(<c r="A1"><v>1</v></c>)") + "</sheetData>")
      .Part("xl/worksheets/_rels/sheet1.xml.rels",
            TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "printerSettings", "../p/p1.bin")))
      .WorkbookRel(TXlsxBuilder::Rel("rId20", "chartsheet", "chartsheets/c1.xml"))
      .Part(
          "xl/chartsheets/c1.xml",
          R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetViews/></chartsheet>)")
      .SheetsElement(
          R"(<sheet name="Chart" sheetId="2" r:id="rId20"/><sheet name="Data" sheetId="1" r:id="rId11"/>)");
  // A printerSettings part below a listed sheet does not fail the read, unlike the same part below
  // the unlisted sheet above.
  auto r = Read(b.Build());
  ASSERT_EQ(r->SheetCount(), 2);
  // The chart sheet is listed first, so it takes index 0, and it holds no cells, which gives
  // LastRow -1.
  EXPECT_TRUE(r->Sheets(0).IsChartSheet());
  EXPECT_EQ(r->Sheets(0).LastRow(), -1);
  EXPECT_FALSE(r->Sheets(1).IsChartSheet());
  EXPECT_EQ(r->Sheets(1).AsString(0, 0), "1");
}

TEST(XlsxReader, ChoiceOfRoad) {
  TXlsxBuilder b;
  b.Sheet("S", "");
  const std::string xlsx = b.Build();
  test::TTempDir dir;
  // One reader is reused across the three files.
  TXLSReader reader;
  // A package under another extension is still read by its signature.
  reader.SetFilename(dir.Write("book.dat", xlsx));
  EXPECT_NO_THROW(reader.Read());
  EXPECT_EQ(reader.SheetCount(), 1);
  // Under .xls it takes the binary road by its extension, and fails there.
  reader.SetFilename(dir.Write("book.xls", xlsx));
  EXPECT_THROW(reader.Read(), EXLSError);
  // Fewer than four bytes: no ZIP signature.
  reader.SetFilename(dir.Write("short.xlsx", "PK"));
  EXPECT_THROW(reader.Read(), EXLSError);
}

}  // namespace
}  // namespace vantrel
