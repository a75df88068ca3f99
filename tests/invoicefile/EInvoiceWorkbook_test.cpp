#include "invoicefile/EInvoiceWorkbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Errors.h"
#include "invoicefile/EInvoiceFill.h"
#include "invoicefile/EInvoiceFixture.h"
#include "invoicefile/EInvoiceTemplate.h"

namespace vantrel {
namespace {

using test::TCellMap;

std::string Sheet(const std::string& content, const std::string& prefix = "") {
  const std::string p = prefix.empty() ? "" : prefix + ":";
  return "<?xml version=\"1.0\"?><" + p + "worksheet xmlns" + (prefix.empty() ? "" : ":" + prefix) +
         "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + p +
         "dimension ref=\"A1\"/>" + content + "<" + p + "mergeCells count=\"0\"/></" + p +
         "worksheet>";
}

TEST(FillWorksheetXml, RowsGoFromRowFourWithTheColumnStyleAndTheRestStays) {
  const std::string head =
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is>"
      "</c></row><row r=\"3\" spans=\"1:3\"><c r=\"B3\"/></row>";
  const std::string xml = Sheet(head + "</sheetData>");
  const std::string out = FillWorksheetXml(
      xml, {{{2, "甲&<乙>"}, {0, "1"}}, {{1, " 两端有空格 "}, {2, ""}}}, {5, -1, 7});
  EXPECT_EQ(
      out,
      Sheet(head + "<row r=\"4\"><c r=\"A4\" s=\"5\" t=\"inlineStr\"><is><t>1</t></is></c>"
                   "<c r=\"C4\" s=\"7\" t=\"inlineStr\"><is><t>甲&amp;&lt;乙&gt;</t></is></c>"
                   "</row><row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                   " 两端有空格 </t></is></c></row></sheetData>"));
}

// Template rows from row 4 on are taken by the data rows they meet (keeping their own attributes
// and cells the data leaves empty) and kept after them otherwise: no row number appears twice.
TEST(FillWorksheetXml, TemplateRowsBelowTheHeadersMergeWithTheData) {
  const std::string xml = Sheet(
      "<sheetData><row r=\"3\"/><row r=\"4\" spans=\"1:14\" s=\"1\" customFormat=\"1\">"
      "<c r=\"A4\" s=\"1\"/><c r=\"D4\" s=\"2\"><v>9</v></c></row>"
      "<row r=\"5\" s=\"1\" customFormat=\"1\"/><row r=\"9\"><c r=\"A9\" s=\"1\"/></row>"
      "</sheetData>");
  const std::string out = FillWorksheetXml(xml, {{{0, "a"}, {2, "c"}}, {{1, "b"}}}, {});
  EXPECT_EQ(out, Sheet("<sheetData><row r=\"3\"/><row r=\"4\" s=\"1\" customFormat=\"1\">"
                       "<c r=\"A4\" t=\"inlineStr\"><is><t>a</t></is></c>"
                       "<c r=\"C4\" t=\"inlineStr\"><is><t>c</t></is></c>"
                       "<c r=\"D4\" s=\"2\"><v>9</v></c></row>"
                       "<row r=\"5\" s=\"1\" customFormat=\"1\">"
                       "<c r=\"B5\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                       "<row r=\"9\"><c r=\"A9\" s=\"1\"/></row></sheetData>"));
}

TEST(FillWorksheetXml, PrefixedAndEmptySheetDataAndAMissingOne) {
  EXPECT_EQ(FillWorksheetXml(Sheet("<x:sheetData/>", "x"), {{{0, "a"}}}, {}),
            Sheet("<x:sheetData><x:row r=\"4\"><x:c r=\"A4\" t=\"inlineStr\"><x:is><x:t>a</x:t>"
                  "</x:is></x:c></x:row></x:sheetData>",
                  "x"));
  EXPECT_THROW(FillWorksheetXml(Sheet(""), {{{0, "a"}}}, {}), EVantrelError);
}

// The plan of two invoices in the replica: read back by the program's own reader, the filled
// sheets hold exactly the template's cells and the data; every other sheet is untouched, and every
// member but the two filled ones keeps its compressed bytes.
TEST(EInvoiceWorkbook, AFilledReplicaReadsBackAndKeepsEveryOtherMember) {
  const std::string bytes = test::ReplicaBytes();
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(bytes);
  TEInvoiceRows rows;
  rows.invoices = {{{0, "P-1"}, {1, "普通发票"}, {5, "甲公司"}}, {{0, "P-2"}, {38, "李四"}}};
  rows.lines = {{{0, "P-1"}, {1, "螺纹钢"}, {7, "100.00"}},
                {{0, "P-2"}, {1, "电缆\n（铜芯）"}, {8, "0.13"}}};
  const std::string filled = FilledEInvoiceWorkbook(tpl, rows);
  // The template in memory is only read (libzip writes into the buffer it is given).
  EXPECT_EQ(tpl.bytes, bytes);

  const auto before = test::WorkbookCells(bytes);
  const auto after = test::WorkbookCells(filled);
  ASSERT_EQ(after.size(), 11u);
  for (const auto& [name, cells] : before) {
    TCellMap expected = cells;
    const std::vector<TFilledRow>* data = name == "1-发票基本信息"   ? &rows.invoices
                                          : name == "2-发票明细信息" ? &rows.lines
                                                                     : nullptr;
    if (data)
      for (size_t r = 0; r < data->size(); ++r)
        for (const auto& cell : (*data)[r]) expected[{int(r) + 3, cell.col}] = cell.text;
    EXPECT_EQ(after.at(name), expected) << name;
  }

  const auto raw = test::RawMembers(bytes);
  const auto rawAfter = test::RawMembers(filled);
  ASSERT_EQ(rawAfter.size(), raw.size());
  for (const auto& [name, data] : raw) {
    if (name == tpl.invoices.partName || name == tpl.lines.partName) continue;
    EXPECT_EQ(rawAfter.at(name), data) << name;
  }
  // The order of the members stays too.
  const auto members = test::Members(filled);
  const auto templateMembers = test::Members(bytes);
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i].first, templateMembers[i].first);
}

// A template whose members defer their sizes to data descriptors (as streaming writers do) is
// written again in a form the program's strict reader accepts.
TEST(EInvoiceWorkbook, MembersWithDataDescriptorsAreCopiedSoundly) {
  test::TZipBuilder zip;
  for (auto& [name, data] : test::Members(test::ReplicaBytes()))
    zip.Add({name, data, 8, /*deferredSizes=*/true, {}, true});
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(zip.Build());
  TEInvoiceRows rows;
  rows.invoices = {{{0, "D-1"}}};
  rows.lines = {{{0, "D-1"}, {1, "货物"}}};
  const auto cells = test::WorkbookCells(FilledEInvoiceWorkbook(tpl, rows));
  EXPECT_EQ(cells.at("2-发票明细信息").at({3, 1}), "货物");
  EXPECT_EQ(cells.at("excelVersion").at({3, 0}), "pt:20260401");
}

TEST(EInvoiceWorkbook, AFailedWriteLeavesTheTargetAsItWas) {
  test::TTempDir dir;
  const std::string target = dir.Write("out.xlsx", "earlier file");
  EXPECT_THROW(WriteFilledWorkbook(target, "no archive", {{"x", "y"}}), EVantrelError);
  EXPECT_EQ(test::ReadBytes(target), "earlier file");
  // A member the template lacks.
  EXPECT_THROW(WriteFilledWorkbook(target, test::ReplicaBytes(), {{"xl/worksheets/none.xml", ""}}),
               EVantrelError);
  EXPECT_EQ(test::ReadBytes(target), "earlier file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// LibreOffice opens the filled workbook and converts it without complaint (where it is installed).
TEST(EInvoiceWorkbook, LibreOfficeConvertsTheResult) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice is not installed";
  test::TTempDir dir;
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(test::ReplicaBytes());
  TEInvoiceRows rows;
  rows.invoices = {{{0, "L-1"}, {1, "普通发票"}}};
  rows.lines = {{{0, "L-1"}, {1, "货物"}, {7, "1.00"}}};
  WriteEInvoiceWorkbook(dir.File("in.xlsx"), tpl, rows);
  const std::string command = "cd " + dir.Path() + " && HOME=" + dir.Path() +
                              " soffice --headless --convert-to ods in.xlsx >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("in.ods")));
}

}  // namespace
}  // namespace vantrel
