/*
 * Runs the export button. It checks the sheet's lines, gets and loads the template through the
 * dialogs, builds the plan and its rows, shows the check report, asks for a target path and writes
 * the filled workbook. The two request builders feed the open and save dialogs. The sheet's
 * einvoiceTemplatePath is the state kept between runs: it is set only after a template loads, and
 * cleared when the remembered file fails to load.
 */
#include "invoicefile/EInvoiceExport.h"

#include <filesystem>
#include <system_error>

#include "base/FileIO.h"

namespace vantrel {
namespace {

constexpr const char* kWorkbookFilter = "Excel工作簿(*.xlsx)|*.xlsx";

// True when both paths name one file on disk. When equivalent reports an error through ec, only an
// exact string match counts.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return (same && !ec) || a == b;
}

}  // namespace

TFileDialogRequest EInvoiceTemplateRequest(const TInvoiceSheet& sheet,
                                           const std::string& writeFolder) {
  TFileDialogRequest request;
  request.title = "选择电子发票服务平台的批量开票导入模板";
  request.filter = kWorkbookFilter;
  request.defaultExt = "xlsx";
  // The folder of the remembered template is preferred; when that folder no longer exists, the
  // writable folder is offered instead.
  const std::string lastFolder = ExtractFilePath(sheet.einvoiceTemplatePath);
  request.initialFolder = DirectoryExists(lastFolder) ? lastFolder : writeFolder;
  return request;
}

TFileDialogRequest EInvoiceSaveRequest(const TInvoiceSheet& sheet, const std::string& writeFolder) {
  TFileDialogRequest request;
  request.title = "生成数电批量开票表";
  request.filter = kWorkbookFilter;
  request.defaultExt = "xlsx";
  request.overwritePrompt = true;
  request.initialFolder = writeFolder;
  // The workbook's file name loses its extension and gets the suffix, e.g. sales.xlsx becomes
  // sales-数电批量开票.xlsx.
  request.fileName = ChangeFileExt(ExtractFileName(sheet.workbookPath), "") + "-数电批量开票.xlsx";
  return request;
}

bool ExportEInvoiceWorkbook(TInvoiceSheet& sheet, TUserDialogs& dialogs,
                            const std::string& writeFolder) {
  if (sheet.LineTable.RowCount() == 0) {
    dialogs.Error("请先导入按照模板格式填写的销货清单（Excel表格）！");
    return false;
  }
  if (!sheet.importEndedNormally) {
    // The lines on show are what a stopped import left: stale or only part of the list.
    dialogs.Error(
        "上次导入销货清单没有正常完成，不能生成数电批量开票表，请改正Excel表格后重新导入！");
    return false;
  }

  // The remembered template is reused only while the file still exists; otherwise the person is
  // asked, and a cancel ends the export without any message.
  std::string templatePath = sheet.einvoiceTemplatePath;
  if (templatePath.empty() || !FileExists(templatePath)) {
    const auto chosen = dialogs.OpenFile(EInvoiceTemplateRequest(sheet, writeFolder));
    if (!chosen) return false;
    templatePath = *chosen;
  }
  TEInvoiceTemplate tpl;
  try {
    tpl = LoadEInvoiceTemplate(templatePath);
  } catch (const ETemplateError& e) {
    // A file that is no template is not remembered: the next try asks again.
    if (sheet.einvoiceTemplatePath == templatePath) sheet.einvoiceTemplatePath.clear();
    dialogs.Error(e.what());
    return false;
  }
  // Only a template that loaded is remembered, so the next export skips the open dialog.
  sheet.einvoiceTemplatePath = templatePath;
  if (const std::string warning = TemplateVersionWarning(tpl); !warning.empty())
    dialogs.Warning(warning);
  if (!tpl.missingOtherSheets.empty()) {
    std::string names;
    // Joins the missing names as “a”、“b”: the first name gets only an opening quote, and each
    // later one gets the separator first.
    for (const auto& n : tpl.missingOtherSheets) names += (names.empty() ? "“" : "、“") + n + "”";
    dialogs.Warning("导入模板缺少工作表" + names +
                    "，可能不是电子发票服务平台的原版模板，平台可能拒收生成的文件。");
  }

  TInvoicePlan plan = BuildInvoicePlan(
      sheet, {sheet.maxLinesPerInvoice, sheet.documentPrefix, TPlanTarget::EInvoiceWorkbook});
  const TEInvoiceRows rows = EInvoiceRowsOf(plan, sheet, tpl, plan.report);
  // An empty report is not shown at all; when the person declines to go on, the export stops here.
  if (!plan.report.Empty() && !dialogs.ShowCheckReport(plan.report)) return false;
  if (plan.report.HasErrors()) return false;  // errors stop the export, whatever the answer

  const auto path = dialogs.SaveFile(EInvoiceSaveRequest(sheet, writeFolder));
  if (!path) return false;
  // Writing the result over the template would destroy the file the export reads from, so that
  // path is refused.
  if (SameFile(*path, templatePath)) {
    dialogs.Error("不能把数电批量开票表保存在导入模板上，请另选文件名！");
    return false;
  }
  // Write errors are not caught here; they reach the caller.
  WriteEInvoiceWorkbook(*path, tpl, rows);
  dialogs.Information(*path + "\r\n" + "数电批量开票表生成成功！共" +
                      std::to_string(rows.invoices.size()) + "张发票、" +
                      std::to_string(rows.lines.size()) + "行明细（导入模板版本：" +
                      (tpl.version.empty() ? "未知" : tpl.version) + "）。" + "\r\n\r\n" +
                      "请登录电子发票服务平台，在【批量开具】中导入该文件。");
  return true;
}

}  // namespace vantrel
