/*
 * Turns the imported sales lines into an XML invoice file for the invoicing software.
 * ExportInvoiceFile checks that the sheet is fit to export and then takes one of two paths: a
 * direct walk of the grid that writes a single Fp, or, in rules mode, a checked plan that writes
 * one Fp per planned invoice. Both paths stream through TInvoiceXmlWriter inside
 * WriteFileAtomically, and the callback's result decides whether the written file is kept. After a
 * successful write, TellExported stores the path, and InvoiceSaveRequest uses that folder for the
 * next save dialog.
 */
#include "invoicefile/InvoiceExport.h"

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/NumberText.h"
#include "base/TrimText.h"
#include "base/Utf8.h"
#include "invoice/Money.h"
#include "invoicefile/InvoiceXmlWriter.h"

namespace vantrel {
namespace {

// Every classification code written by InvoiceCode has exactly this many characters.
constexpr size_t kCodeLength = 19;

// The line's text of a column, empty when the cell is null.
std::string Cell(const TInvoiceSheet& sheet, int row, int col) {
  return sheet.LineTable.Text(row, col);
}

// False for a null cell and for an empty one, so either case counts as not filled.
bool HasValue(const TInvoiceSheet& sheet, int row, int col) {
  const auto value = sheet.LineTable.Value(row, col);
  return value && !value->empty();
}

// The trimmed code padded with "0" or cut to 19 characters.
std::string InvoiceCode(std::string_view code) {
  // The cut counts UTF-8 characters, not bytes, and the padding fills the rest with zeros. For
  // example, a 7-character code gets 12 zeros appended, giving 19 characters.
  std::string out(Utf8Prefix(code, kCodeLength));
  out.append(kCodeLength - Utf8Length(out), '0');
  return out;
}

// The header elements of one Fp, from Djh to Hsbz.
void WriteInvoiceHeader(TInvoiceXmlWriter& xml, const TInvoiceSheet& sheet,
                        std::string_view documentNumber, std::string_view hsbz) {
  // The third argument is the origin: if a value cannot be encoded, the error message names this
  // header field.
  xml.Element("Djh", documentNumber, {"单据号"});
  xml.Element("Gfmc", sheet.buyerName, {"购货单位名称"});
  xml.Element("Gfsh", sheet.buyerTaxId, {"购货单位纳税人识别号"});
  xml.Element("Gfyhzh", sheet.buyerBankAccount, {"购货单位开户行及账号"});
  xml.Element("Gfdzdh", sheet.buyerAddressPhone, {"购货单位地址、电话"});
  xml.Element("Bz", "");
  xml.Element("Fhr", sheet.reviewer, {"复核人"});
  xml.Element("Skr", sheet.payee, {"收款人"});
  xml.Element("Spbmbbh", sheet.codeVersion, {"商品编码版本"});
  xml.Element("Hsbz", hsbz);
}

// The path is stored before the message, so the next save dialog opens in the folder of this file.
void TellExported(TInvoiceSheet& sheet, TUserDialogs& dialogs, const std::string& path) {
  sheet.invoiceFilePath = path;
  dialogs.Information(sheet.invoiceFilePath + "\r\n" + "文件导出成功！" + "\r\n\r\n" +
                      "请在开票软件中导入该.xml文件并开具发票。");
}

// The export with the rules mode on: plan, check, report, then the file of the plan.
bool ExportPlannedInvoiceFile(TInvoiceSheet& sheet, TUserDialogs& dialogs,
                              const std::string& writeFolder) {
  // The plan is shown before the check, so the view also shows a plan that the check then refuses.
  const TInvoicePlan plan =
      BuildInvoicePlan(sheet, {sheet.maxLinesPerInvoice, sheet.documentPrefix});
  ShowPlan(plan, sheet);
  // The report is shown only when it has entries. Declining it cancels the export, and errors
  // cancel it even when the person accepts the report.
  if (!plan.report.Empty() && !dialogs.ShowCheckReport(plan.report)) return false;
  if (plan.report.HasErrors()) return false;
  const std::optional<std::string> path = dialogs.SaveFile(InvoiceSaveRequest(sheet, writeFolder));
  if (!path) return false;
  try {
    // The plan has already passed the check, so the callback always keeps the file. Only encoding
    // errors are caught here; other exceptions pass to the caller.
    WriteFileAtomically(*path, [&](TFileSink& sink) {
      WritePlanInvoiceFile(plan, sheet, sink);
      return true;
    });
  } catch (const EEncodingError& e) {
    dialogs.Error(e.what());
    return false;
  }
  TellExported(sheet, dialogs, *path);
  return true;
}

}  // namespace

// The plain export: one invoice, so Zsl is "1", Djh is "1" and Hsbz is "0".
int WriteInvoiceFile(const TInvoiceSheet& sheet, TFileSink& sink) {
  TInvoiceXmlWriter xml(sink);
  xml.Open("Kp");
  xml.Element("Version", "2.0");
  xml.Open("Fpxx");
  xml.Element("Zsl", "1");
  xml.Open("Fpsj");
  xml.Open("Fp");
  WriteInvoiceHeader(xml, sheet, "1", "0");
  xml.Open("Spxx");

  const TGridTable& lines = sheet.LineTable;
  for (int row = 0; row < lines.RowCount(); ++row) {
    // The line's position counted from 1. It becomes Xh and the line named in encoding errors.
    const int p = row + 1;
    const std::string name = Cell(sheet, row, lcName);
    // Rows after the first blank name are not written, even if they hold data.
    if (TrimView(name).empty()) break;  // the list ends at a blank name
    const TTextOrigin origin{{}, p};
    xml.Open("Sph");
    xml.Element("Xh", std::to_string(p));
    xml.Element("Spmc", name, origin);
    xml.Element("Ggxh", Cell(sheet, row, lcModel), origin);
    xml.Element("Jldw", Cell(sheet, row, lcUnit), origin);
    const std::string rateText = Cell(sheet, row, lcRate);
    const long double rate = StrToExtended(rateText);
    // For tax-inclusive prices, the price and amount are divided by 1 + rate to get tax-exclusive
    // values. For example, amount 113 at rate 0.13 is written as 100.
    const long double divisor = sheet.TaxInclusive ? 1 + rate : 1;
    // Quantity and unit price are written only as a pair; if either is missing, both elements stay
    // empty.
    if (HasValue(sheet, row, lcQuantity) && HasValue(sheet, row, lcPrice)) {
      xml.Element("Sl", Cell(sheet, row, lcQuantity), origin);
      xml.Element("Dj", ExtendedToText(StrToExtended(Cell(sheet, row, lcPrice)) / divisor));
    } else {
      xml.Element("Sl", "");
      xml.Element("Dj", "");
    }
    xml.Element("Je", ExtendedToText(StrToExtended(Cell(sheet, row, lcAmount)) / divisor));
    xml.Element("Slv", rateText, origin);
    const std::string code = TrimText(Cell(sheet, row, lcCode));
    // Returns with Sph and its parents still open and the tail unflushed. The output is
    // incomplete, and the caller discards it.
    if (code.empty()) return p;
    xml.Element("Spbm", InvoiceCode(code), origin);
    xml.Element("Qyspbm", Cell(sheet, row, lcOwnCode), origin);
    xml.Element("Syyhzcbz", "0");
    xml.Element("Kce", "0");
    xml.Element("Lslbz", "");
    xml.Element("Yhzcsm", "");
    xml.Close();
  }
  xml.Close();  // Spxx
  xml.Close();  // Fp
  xml.Close();  // Fpsj
  xml.Close();  // Fpxx
  xml.Close();  // Kp
  // Close hands data to the sink only once 64 KiB have built up, so without this call the tail of
  // the document would never reach the sink.
  xml.Flush();
  return 0;
}

// Xh restarts at 1 in each Fp, while the origin uses the line's row on the sheet, so encoding
// errors point to the sheet, not to the invoice.
void WritePlanInvoiceFile(const TInvoicePlan& plan, const TInvoiceSheet& sheet, TFileSink& sink) {
  TInvoiceXmlWriter xml(sink);
  xml.Open("Kp");
  xml.Element("Version", "2.0");
  xml.Open("Fpxx");
  xml.Element("Zsl", std::to_string(plan.invoices.size()));
  xml.Open("Fpsj");
  for (const TPlanInvoice& invoice : plan.invoices) {
    xml.Open("Fp");
    // Hsbz 0: prices and amounts exclude tax; 2: margin taxation, the deduction on its line.
    WriteInvoiceHeader(xml, sheet, invoice.documentNumber, invoice.margin ? "2" : "0");
    xml.Open("Spxx");
    int number = 0;
    for (const TPlanLine& line : invoice.lines) {
      const TTextOrigin origin{{}, line.sheetRow};
      xml.Open("Sph");
      xml.Element("Xh", std::to_string(++number));
      xml.Element("Spmc", line.name, origin);
      xml.Element("Ggxh", line.model, origin);
      xml.Element("Jldw", line.unit, origin);
      xml.Element("Sl", line.quantity, origin);
      xml.Element("Dj", line.UnitPriceText());
      // The amount is stored in cents and written with two decimals.
      xml.Element("Je", CentsText(line.amount));
      xml.Element("Slv", line.rateText, origin);
      xml.Element("Spbm", line.code, origin);
      xml.Element("Qyspbm", line.ownCode, origin);
      xml.Element("Syyhzcbz", line.flags.policy ? "1" : "0");
      // A zero deduction is written as "0", not as a formatted amount.
      xml.Element("Kce", line.flags.deduction != 0 ? CentsText(line.flags.deduction) : "0");
      xml.Element("Lslbz", line.flags.zeroRateMark);
      xml.Element("Yhzcsm", line.flags.policyText, origin);
      xml.Close();
    }
    xml.Close();  // Spxx
    xml.Close();  // Fp
  }
  xml.Close();  // Fpsj
  xml.Close();  // Fpxx
  xml.Close();  // Kp
  xml.Flush();
}

// The dialog starts in the folder of the last exported file if that folder still exists, otherwise
// in writeFolder. The proposed name is the workbook's name with ".xml", for example "sales.xlsx"
// becomes "sales.xml".
TFileDialogRequest InvoiceSaveRequest(const TInvoiceSheet& sheet, const std::string& writeFolder) {
  TFileDialogRequest request;
  request.title = "生成开票文件（xml格式）";
  request.filter = "XML发票文件(*.xml)|*.xml";
  request.defaultExt = "xml";
  request.overwritePrompt = true;
  const std::string lastFolder = ExtractFilePath(sheet.invoiceFilePath);
  request.initialFolder = DirectoryExists(lastFolder) ? lastFolder : writeFolder;
  request.fileName = ChangeFileExt(ExtractFileName(sheet.workbookPath), ".xml");
  return request;
}

bool ExportInvoiceFile(TInvoiceSheet& sheet, TUserDialogs& dialogs,
                       const std::string& writeFolder) {
  // No rows means no sales list has been imported yet.
  if (sheet.LineTable.RowCount() == 0) {
    dialogs.Error("请先导入按照模板格式填写的销货清单（Excel表格）！");
    return false;
  }
  if (!sheet.importEndedNormally) {
    // The lines on show are what a stopped import left: stale or only part of the list.
    dialogs.Error("上次导入销货清单没有正常完成，不能生成开票文件，请改正Excel表格后重新导入！");
    return false;
  }
  // Rules mode asks for the save path only after its check has passed.
  if (sheet.splitByRules) return ExportPlannedInvoiceFile(sheet, dialogs, writeFolder);
  const std::optional<std::string> path = dialogs.SaveFile(InvoiceSaveRequest(sheet, writeFolder));
  if (!path) return false;

  // Set inside the callback; 0 means every line had a classification code.
  int missingCodeLine = 0;
  try {
    WriteFileAtomically(*path, [&](TFileSink& sink) {
      missingCodeLine = WriteInvoiceFile(sheet, sink);
      // Returning false tells WriteFileAtomically to discard what was written, so a missing code
      // never leaves a file behind.
      return missingCodeLine == 0;
    });
  } catch (const EEncodingError& e) {
    dialogs.Error(e.what());
    return false;
  }
  // This message comes after the write attempt, because the missing line is only found while
  // writing.
  if (missingCodeLine != 0) {
    dialogs.Plain("开票清单的第 " + std::to_string(missingCodeLine) +
                  " 行未填写【税收分类编码】，请在Excel表中填好后再导入！");
    return false;
  }
  TellExported(sheet, dialogs, *path);
  return true;
}

}  // namespace vantrel
