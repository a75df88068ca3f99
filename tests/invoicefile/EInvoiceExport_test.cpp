/*
 * Tests ExportEInvoiceWorkbook, which writes a list sheet's invoices into a workbook built from
 * the e-invoice platform's bulk-invoicing import template. TScriptedDialogs answers the template
 * picker, the save dialog and the report prompts, and records every call and message, while the
 * fixture helpers read back the written cells. The cases cover refusal without lines or after a
 * stopped import, picking and remembering the template, a broken or older template, check errors
 * that stop before saving, and refusing to save over the template itself.
 */
#include "invoicefile/EInvoiceExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "invoice/ScriptedDialogs.h"
#include "invoicefile/EInvoiceFixture.h"
#include "support/PlanSheet.h"

namespace vantrel {
namespace {

using test::TPlanRow;
using test::TTempDir;

const std::string kCode = "1030112030000000000";

// Two goods lines, the first with its discount, in a list whose amounts include tax.
TInvoiceSheet ListSheet(const TTempDir& dir) {
  // Limit entry -1 means no splitting and true makes the amounts tax-inclusive. The second row is
  // the discount of the first, and both carry the same name.
  TInvoiceSheet sheet = test::PlanSheet(
      {{.name = "淀粉", .quantity = "10", .price = "113", .amount = 1130, .unit = "袋"},
       {.name = "淀粉", .amount = -130},
       {.name = "粉丝", .quantity = "2", .price = "56.5", .amount = 113}},
      -1, true);
  // The save dialog's default name is built from this path: "销货清单-数电批量开票.xlsx".
  sheet.workbookPath = dir.File("销货清单.xlsx");
  sheet.documentPrefix = "T";
  return sheet;
}

TEST(EInvoiceExport, RefusesWithoutLinesOrAfterAStoppedImport) {
  TTempDir dir;
  TInvoiceSheet empty;
  TScriptedDialogs dialogs;
  // Each refusal shows one error message, and both appear below in the order of the calls.
  EXPECT_FALSE(ExportEInvoiceWorkbook(empty, dialogs, dir.Path()));
  TInvoiceSheet stopped = ListSheet(dir);
  stopped.importEndedNormally = false;
  EXPECT_FALSE(ExportEInvoiceWorkbook(stopped, dialogs, dir.Path()));
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "error: 请先导入按照模板格式填写的销货清单（Excel表格）！",
                "error: 上次导入销货清单没有正常完成，不能生成数电批量开票表，请改正Excel表格后重新"
                "导入！"}));
}

// No template remembered: the person picks one, it is remembered, and the workbook is written
// where the save dialog says, with the message how to upload it.
TEST(EInvoiceExport, AsksForTheTemplateRemembersItAndWrites) {
  TTempDir dir;
  TInvoiceSheet sheet = ListSheet(dir);
  TScriptedDialogs dialogs;
  const std::string out = dir.File("out.xlsx");
  // The first file answer goes to the template picker and the second to the save dialog.
  dialogs.fileAnswers = {test::ReplicaPath(), out};
  // Two report prompts are answered yes, one for each export in this test.
  dialogs.reportAnswers = {true, true};
  ASSERT_TRUE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  EXPECT_EQ(sheet.einvoiceTemplatePath, test::ReplicaPath());

  ASSERT_EQ(dialogs.calls.front().kind, TDialogKind::OpenFile);
  EXPECT_EQ(dialogs.calls.front().request.title, "选择电子发票服务平台的批量开票导入模板");
  EXPECT_EQ(dialogs.calls.front().request.filter, "Excel工作簿(*.xlsx)|*.xlsx");
  TFileDialogRequest save;
  for (const auto& c : dialogs.calls)
    if (c.kind == TDialogKind::SaveFile) save = c.request;
  EXPECT_EQ(save, (TFileDialogRequest{"生成数电批量开票表", "Excel工作簿(*.xlsx)|*.xlsx",
                                      dir.Path(), "销货清单-数电批量开票.xlsx", "xlsx", true}));
  // Two goods lines make two detail lines on a single invoice, because the discount is folded into
  // its goods line rather than written as a line of its own.
  EXPECT_EQ(dialogs.Messages().back(),
            "information: " + out +
                "\r\n数电批量开票表生成成功！共1张发票、2行明细（导入模板版本：pt:20260401）。"
                "\r\n\r\n请登录电子发票服务平台，在【批量开具】中导入该文件。");

  const auto cells = test::WorkbookCells(test::ReadBytes(out));
  const auto& lines = cells.at("2-发票明细信息");
  // Detail lines start at row index 3 of the sheet. Column 7 holds the amount, and column 9 holds
  // the folded discount.
  EXPECT_EQ(lines.at({3, 0}), "T-1");
  EXPECT_EQ(lines.at({3, 1}), "淀粉");
  EXPECT_EQ(lines.at({3, 7}), "1130.00");
  EXPECT_EQ(lines.at({3, 9}), "130.00");  // the discount line folded in
  EXPECT_EQ(lines.at({4, 1}), "粉丝");
  EXPECT_EQ(lines.count({5, 1}), 0u);
  EXPECT_EQ(cells.at("1-发票基本信息").at({3, 3}), "是");

  // The next export uses the remembered template without asking.
  dialogs.calls.clear();
  dialogs.fileAnswers = {dir.File("again.xlsx")};
  ASSERT_TRUE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  EXPECT_NE(dialogs.calls.front().kind, TDialogKind::OpenFile);
}

TEST(EInvoiceExport, ATemplateProblemIsShownAndTheFileIsNotRemembered) {
  TTempDir dir;
  TInvoiceSheet sheet = ListSheet(dir);
  // A file that is not a workbook. Its path is cleared from the sheet, so the next export asks for
  // a template again.
  sheet.einvoiceTemplatePath = dir.Write("not-a-template.xlsx", "no workbook");
  TScriptedDialogs dialogs;
  EXPECT_FALSE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].rfind("error: 无法读取所选的导入模板（", 0), 0u);
  EXPECT_EQ(sheet.einvoiceTemplatePath, "");
}

TEST(EInvoiceExport, AnOldTemplateWarnsAndGoesOn) {
  TTempDir dir;
  TInvoiceSheet sheet = ListSheet(dir);
  sheet.einvoiceTemplatePath =
      dir.Write("old.xlsx", test::EditedReplica("xl/worksheets/sheet3.xml", [](std::string& xml) {
                  test::ReplaceAll(xml, "pt:20260401", "pt:20251101");
                }));
  TScriptedDialogs dialogs;
  dialogs.fileAnswers = {dir.File("out.xlsx")};
  dialogs.reportAnswers = {true};
  EXPECT_TRUE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  EXPECT_EQ(dialogs.Messages().front().rfind("warning: 导入模板的版本是“pt:20251101”", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("out.xlsx")));
}

// Errors in the check report stop the export before the save dialog; nothing is written.
TEST(EInvoiceExport, ErrorsStopBeforeTheSaveDialog) {
  TTempDir dir;
  TInvoiceSheet sheet = ListSheet(dir);
  sheet.einvoiceTemplatePath = test::ReplicaPath();
  // A special invoice needs the buyer's tax number, which the sheet lacks. The report is shown, no
  // save dialog follows, and the folder stays empty.
  sheet.specialInvoice = true;  // without the buyer's tax number
  TScriptedDialogs dialogs;
  EXPECT_FALSE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_NE(dialogs.reports[0].Text().find(
                "[error] 购买方纳税人识别号：开具增值税专用发票必须填写购买方纳税人识别号。"),
            std::string::npos)
      << dialogs.reports[0].Text();
  for (const auto& c : dialogs.calls) EXPECT_NE(c.kind, TDialogKind::SaveFile);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(EInvoiceExport, TheTemplateIsNeverOverwritten) {
  TTempDir dir;
  const std::string copy = dir.Write("template.xlsx", test::ReplicaBytes());
  TInvoiceSheet sheet = ListSheet(dir);
  sheet.einvoiceTemplatePath = copy;
  TScriptedDialogs dialogs;
  // The save dialog answers with the template's own path, so the export refuses, and the
  // template's bytes are checked unchanged.
  dialogs.fileAnswers = {copy};
  dialogs.reportAnswers = {true};
  EXPECT_FALSE(ExportEInvoiceWorkbook(sheet, dialogs, dir.Path()));
  EXPECT_EQ(dialogs.Messages().back(),
            "error: 不能把数电批量开票表保存在导入模板上，请另选文件名！");
  EXPECT_EQ(test::ReadBytes(copy), test::ReplicaBytes());
}

}  // namespace
}  // namespace vantrel
