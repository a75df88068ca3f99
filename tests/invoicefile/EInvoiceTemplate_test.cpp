/*
 * Tests loading of the e-invoice import template, from the replica file or from edited bytes. The
 * checks cover its version, the parts of its two sheets, columns found by normalized header,
 * column styles and dropdown lists from three kinds of source. They also check that broken or
 * outdated templates give ETemplateError messages or version warnings. Variants come from
 * test::EditedReplica rewriting one archive member's XML.
 */
#include "invoicefile/EInvoiceTemplate.h"

#include <gtest/gtest.h>

#include "invoicefile/EInvoiceColumns.h"
#include "invoicefile/EInvoiceFixture.h"

namespace vantrel {
namespace {

using namespace einvoice;

TEST(EInvoiceTemplate, TheReplicaReadsWithColumnsStylesListsAndVersion) {
  const TEInvoiceTemplate tpl = LoadEInvoiceTemplate(test::ReplicaPath());
  // "pt:20260401" is the version the code knows as current, so it gives no warning.
  EXPECT_EQ(tpl.version, "pt:20260401");
  EXPECT_TRUE(TemplateVersionWarning(tpl).empty());
  EXPECT_TRUE(tpl.missingOtherSheets.empty());

  EXPECT_EQ(tpl.invoices.name, kInvoiceSheet);
  // The invoice sheet is sheet1.xml and the line sheet sheet6.xml, so parts are not inferred from
  // sheet order.
  EXPECT_EQ(tpl.invoices.partName, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(tpl.lines.partName, "xl/worksheets/sheet6.xml");
  // Headers with line breaks in the cell are found without them.
  const std::vector<std::pair<std::string_view, int>> invoiceColumns = {
      {kSerial, 0},        {kInvoiceType, 1},   {kTaxInclusive, 3}, {kBuyerName, 5},
      {kBuyerTaxId, 6},    {kBuyerAddress, 10}, {kBuyerPhone, 16},  {kBuyerBank, 17},
      {kBuyerAccount, 18}, {kRemark, 22},       {kPayee, 37},       {kReviewer, 38}};
  for (const auto& [header, column] : invoiceColumns)
    EXPECT_EQ(tpl.invoices.Column(header), column) << header;
  EXPECT_EQ(tpl.lines.Column(kItemCode), 2);
  EXPECT_EQ(tpl.lines.Column(kPolicy), 10);
  // One style for each of the 39 columns, 0 to 38; the reviewer column is 38.
  EXPECT_EQ(tpl.invoices.columnStyles.size(), 39u);
  EXPECT_EQ(tpl.lines.Style(7), 1);

  // Lists by defined name, by inline list and by a quoted range on a hidden sheet.
  ASSERT_NE(tpl.invoices.List(1), nullptr);
  EXPECT_EQ(*tpl.invoices.List(1), (std::vector<std::string>{"增值税专用发票", "普通发票"}));
  ASSERT_NE(tpl.invoices.List(3), nullptr);
  EXPECT_EQ(*tpl.invoices.List(3), (std::vector<std::string>{"是", "否"}));
  ASSERT_NE(tpl.lines.List(tpl.lines.Column(kPolicyType)), nullptr);
  EXPECT_EQ(tpl.lines.List(tpl.lines.Column(kPolicyType))->front(), "免税");
  ASSERT_NE(tpl.lines.List(12), nullptr);
  EXPECT_EQ(tpl.lines.List(12)->size(), 3u);
  EXPECT_EQ(tpl.lines.List(tpl.lines.Column(kAmount)), nullptr);
}

TEST(EInvoiceTemplate, ShuffledColumnsAreFoundByTheirHeaders) {
  const TEInvoiceTemplate plain = LoadEInvoiceTemplate(test::ReplicaPath());
  const TEInvoiceTemplate shuffled =
      LoadEInvoiceTemplate(test::ReplicaPath("einvoice-replica-shuffled.xlsx"));
  int moved = 0;
  // Every line header must be found in the shuffled copy, and more than five moved columns prove
  // the shuffle really took place.
  for (const auto header : kLineHeaders) {
    const int column = shuffled.lines.Column(header);
    ASSERT_GE(column, 0) << header;
    moved += column != plain.lines.Column(header);
  }
  EXPECT_GT(moved, 5);
  // The list follows its column.
  const int policy = shuffled.lines.Column(kPolicyType);
  ASSERT_NE(shuffled.lines.List(policy), nullptr);
  EXPECT_EQ(*shuffled.lines.List(policy), *plain.lines.List(plain.lines.Column(kPolicyType)));
}

// Excel writes a list that points into another sheet as an x14 extension in some versions: its
// formula and area are elements of their own.
TEST(EInvoiceTemplate, ListsInTheX14ExtensionAreRead) {
  // Removes the first list validation after the K4:K1001 reference, after checking that it
  // contains yhzclx. In its place goes an x14 extension list on L4:L1001 that points at a range on
  // another sheet. The policy type column must still get its three values.
  const std::string bytes = test::EditedReplica("xl/worksheets/sheet6.xml", [](std::string& xml) {
    const size_t start = xml.find("<dataValidation type=\"list\"", xml.find("K4:K1001"));
    // 17 is the length of "</dataValidation>", so the erased span includes the closing tag.
    const size_t end = xml.find("</dataValidation>", start) + 17;
    ASSERT_NE(xml.substr(start, end - start).find("yhzclx"), std::string::npos);
    xml.erase(start, end - start);
    test::ReplaceAll(xml, "</worksheet>",
                     "<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" "
                     "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                     "<x14:dataValidations count=\"1\" "
                     "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                     "<x14:dataValidation type=\"list\" allowBlank=\"1\"><x14:formula1>"
                     "<xm:f>xzqhdmJzfw!$B$1:$B$3</xm:f></x14:formula1><xm:sqref>L4:L1001</xm:sqref>"
                     "</x14:dataValidation></x14:dataValidations></ext></extLst></worksheet>");
  });
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(bytes);
  const int policy = tpl.lines.Column(kPolicyType);
  ASSERT_NE(tpl.lines.List(policy), nullptr);
  EXPECT_EQ(*tpl.lines.List(policy), (std::vector<std::string>{"免税", "不征税", "简易征收"}));
}

TEST(EInvoiceTemplate, HeadersAreMatchedWithoutBlanksBreaksAndAsterisks) {
  // Blanks, including U+3000, line breaks, and ASCII or full-width asterisks are all dropped.
  EXPECT_EQ(NormalizedHeader(" 购买方纳税人\n识别号 "), "购买方纳税人识别号");
  EXPECT_EQ(NormalizedHeader("*发票\u3000流水号"), "发票流水号");
  EXPECT_EQ(NormalizedHeader("＊金额\r\n"), "金额");
}

TEST(EInvoiceTemplate, WhatIsMissingIsNamed) {
  struct TCase {
    const char* what;
    std::string member;
    std::string from, to;
    std::vector<std::string> named;
  };
  // Each edit hides one required sheet or header. The message must start with the fixed sentence,
  // name each missing item and point to the template download.
  const std::vector<TCase> cases = {
      {"sheet renamed",
       "xl/workbook.xml",
       "name=\"2-&#21457;",
       "name=\"9-&#21457;",
       {"缺少：\r\n工作表“2-发票明细信息”"}},
      {"headers changed",
       "xl/worksheets/sheet1.xml",
       "&#22791;&#27880;",
       "&#22791;",  // 备注
       {"工作表“1-发票基本信息”第3行的列标题“备注”"}},
      {"version sheet renamed",
       "xl/workbook.xml",
       "name=\"excelVersion\"",
       "name=\"v\"",
       {"工作表“excelVersion”"}},
  };
  for (const auto& c : cases) {
    const std::string bytes = test::EditedReplica(
        c.member, [&](std::string& xml) { test::ReplaceAll(xml, c.from, c.to); });
    try {
      ReadEInvoiceTemplate(bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ETemplateError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("所选文件不是电子发票服务平台的批量开票导入模板", 0), 0u) << message;
      for (const auto& n : c.named) EXPECT_NE(message.find(n), std::string::npos) << message;
      EXPECT_NE(message.find("批量开票-导入开票模板"), std::string::npos);
    }
  }
}

TEST(EInvoiceTemplate, ASheetTheWriterCannotFillIsATemplateError) {
  const std::string bytes = test::EditedReplica("xl/worksheets/sheet6.xml", [](std::string& xml) {
    // Without the closing sheetData tag the line sheet cannot be filled, and the failure must
    // surface when the template is read, not when it is written.
    test::ReplaceAll(xml, "</sheetData>", "");
  });
  try {
    ReadEInvoiceTemplate(bytes);
    FAIL();
  } catch (const ETemplateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("导入模板的工作表“2-发票明细信息”无法填写：", 0), 0u)
        << e.what();
  }
}

TEST(EInvoiceTemplate, AFileThatIsNoWorkbookIsATemplateError) {
  try {
    // The bytes begin like a zip archive but are not one, and a read failure gets its own message.
    ReadEInvoiceTemplate("PK not a workbook at all");
    FAIL();
  } catch (const ETemplateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("无法读取所选的导入模板（", 0), 0u) << e.what();
  }
}

TEST(EInvoiceTemplate, AnOlderOrUnreadableVersionWarns) {
  // Rewrites the version text in sheet3.xml. An older version warns with the full sentence, a
  // newer one is silent and an unreadable one warns differently; an empty version counts as
  // outdated.
  auto withVersion = [](const std::string& version) {
    return ReadEInvoiceTemplate(
        test::EditedReplica("xl/worksheets/sheet3.xml",
                            [&](std::string& x) { test::ReplaceAll(x, "pt:20260401", version); }));
  };
  const TEInvoiceTemplate old = withVersion("pt:20251101");
  EXPECT_EQ(old.version, "pt:20251101");
  EXPECT_EQ(TemplateVersionWarning(old),
            "导入模板的版本是“pt:20251101”，早于Vantrel所知的最新版本“pt:20260401”。"
            "电子发票服务平台会以“导入模板已更新”拒收按旧模板填写的文件，请从平台【批量开具】"
            "页面下载最新的“批量开票-导入开票模板”后重新选择。");
  EXPECT_TRUE(TemplateVersionWarning(withVersion("pt:20270101")).empty());
  EXPECT_NE(TemplateVersionWarning(withVersion("unknown")).find("无法识别导入模板的版本"),
            std::string::npos);
  EXPECT_TRUE(IsOutdatedTemplateVersion(""));
}

}  // namespace
}  // namespace vantrel
