#include "invoicefile/InvoiceExport.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/NumberText.h"
#include "base/TextCodec.h"
#include "base/TrimText.h"
#include "base/Utf8.h"

namespace vantrel {
namespace {

constexpr size_t kCodeLength = 19;

// The line's text of a column, empty when the cell is null.
std::string Cell(const TInvoiceSheet& sheet, int row, int col) {
  return sheet.LineTable.Text(row, col);
}

bool HasValue(const TInvoiceSheet& sheet, int row, int col) {
  const auto value = sheet.LineTable.Value(row, col);
  return value && !value->empty();
}

// The trimmed code padded with "0" or cut to 19 characters.
std::string InvoiceCode(std::string_view code) {
  std::string out(Utf8Prefix(code, kCodeLength));
  out.append(kCodeLength - Utf8Length(out), '0');
  return out;
}

std::string LineOrigin(int position) {
  return "开票清单的第 " + std::to_string(position) + " 行";
}

}  // namespace

TInvoiceDocument BuildInvoiceDocument(const TInvoiceSheet& sheet) {
  TInvoiceDocument result;
  TXmlDocument& doc = result.document.emplace("1.0", "GBK", "Kp");
  TXmlElement& kp = doc.Root();
  kp.Add("Version", "2.0");
  TXmlElement& fpxx = kp.Add("Fpxx");
  fpxx.Add("Zsl", "1");
  TXmlElement& fp = fpxx.Add("Fpsj").Add("Fp");
  fp.Add("Djh", "1");
  fp.Add("Gfmc", sheet.buyerName, "购货单位名称");
  fp.Add("Gfsh", sheet.buyerTaxId, "购货单位纳税人识别号");
  fp.Add("Gfyhzh", sheet.buyerBankAccount, "购货单位开户行及账号");
  fp.Add("Gfdzdh", sheet.buyerAddressPhone, "购货单位地址、电话");
  fp.Add("Bz", "");
  fp.Add("Fhr", sheet.reviewer, "复核人");
  fp.Add("Skr", sheet.payee, "收款人");
  fp.Add("Spbmbbh", sheet.codeVersion, "商品编码版本");
  fp.Add("Hsbz", "0");
  TXmlElement& spxx = fp.Add("Spxx");

  const TGridTable& lines = sheet.LineTable;
  for (int row = 0; row < lines.RowCount(); ++row) {
    const int p = row + 1;
    if (TrimView(Cell(sheet, row, lcName)).empty()) break;  // the list ends at a blank name
    const std::string origin = LineOrigin(p);
    TXmlElement& sph = spxx.Add("Sph");
    sph.Add("Xh", std::to_string(p));
    sph.Add("Spmc", Cell(sheet, row, lcName), origin);
    sph.Add("Ggxh", Cell(sheet, row, lcSpec), origin);
    sph.Add("Jldw", Cell(sheet, row, lcUnit), origin);
    const long double rate = StrToExtended(Cell(sheet, row, lcRate));
    const long double divisor = sheet.TaxInclusive ? 1 + rate : 1;
    if (HasValue(sheet, row, lcQuantity) && HasValue(sheet, row, lcPrice)) {
      sph.Add("Sl", Cell(sheet, row, lcQuantity), origin);
      sph.Add("Dj", ExtendedToText(StrToExtended(Cell(sheet, row, lcPrice)) / divisor));
    } else {
      sph.Add("Sl", "");
      sph.Add("Dj", "");
    }
    sph.Add("Je", ExtendedToText(StrToExtended(Cell(sheet, row, lcAmount)) / divisor));
    sph.Add("Slv", Cell(sheet, row, lcRate), origin);
    const std::string code = TrimText(Cell(sheet, row, lcCode));
    if (code.empty()) {
      result.document.reset();
      result.missingCodeLine = p;
      return result;
    }
    sph.Add("Spbm", InvoiceCode(code), origin);
    sph.Add("Qyspbm", Cell(sheet, row, lcOwnCode), origin);
    sph.Add("Syyhzcbz", "0");
    sph.Add("Kce", "0");
    sph.Add("Lslbz", "");
    sph.Add("Yhzcsm", "");
  }
  return result;
}

std::string InvoiceFileBytes(const TXmlDocument& document) {
  std::vector<TXmlTextSpan> spans;
  const std::string text = document.Write(&spans);
  TGbkResult gbk = Utf8ToGbk(text);
  if (!gbk.failure) return std::move(gbk.bytes);
  std::string where = "开票文件";
  const size_t offset = gbk.failure->byteOffset;
  const auto it = std::find_if(spans.begin(), spans.end(), [&](const TXmlTextSpan& s) {
    return offset >= s.begin && offset < s.end;
  });
  if (it != spans.end()) where = it->origin;
  throw EEncodingError(where + "含有开票文件（GBK编码）不能表示的字符“" + gbk.failure->utf8 +
                       "”，请修改后再生成开票文件！");
}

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
  if (sheet.LineTable.RowCount() == 0) {
    dialogs.Error("请先导入按照模板格式填写的销货清单（Excel表格）！");
    return false;
  }
  const std::optional<std::string> path = dialogs.SaveFile(InvoiceSaveRequest(sheet, writeFolder));
  if (!path) return false;
  sheet.invoiceFilePath = *path;

  const TInvoiceDocument invoice = BuildInvoiceDocument(sheet);
  if (!invoice.document) {
    dialogs.Plain("开票清单的第 " + std::to_string(invoice.missingCodeLine) +
                  " 行未填写【税收分类编码】，请在Excel表中填好后再导入！");
    return false;
  }
  std::string bytes;
  try {
    bytes = InvoiceFileBytes(*invoice.document);
  } catch (const EEncodingError& e) {
    dialogs.Error(e.what());
    return false;
  }
  WriteFileAtomically(sheet.invoiceFilePath, bytes);
  dialogs.Information(sheet.invoiceFilePath + "\r\n" + "文件导出成功！" + "\r\n\r\n" +
                      "请在开票软件中导入该.xml文件并开具发票。");
  return true;
}

}  // namespace vantrel
