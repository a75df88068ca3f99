#pragma once
// The invoice sheet: the one in-memory invoice that the main window shows and that the import,
// the export and the code assignment fill and read. The window binds the header fields to its
// controls; the command-line tool and the tests set them directly.

#include <string>

#include "invoice/GridTable.h"

namespace vantrel {

// Indexes of the line table's columns.
enum TLineColumn : int {
  lcNumber = 0,       // 序号: sheet row number minus 1 (integer)
  lcName = 1,         // 商品名称
  lcModel = 2,        // 规格型号
  lcUnit = 3,         // 计量单位
  lcQuantity = 4,     // 数量
  lcPrice = 5,        // 单价
  lcAmount = 6,       // 金额 (currency, four decimals)
  lcRate = 7,         // 税率
  lcCode = 8,         // 税收分类编码
  lcCodeName = 9,     // 税收分类名称
  lcOwnCode = 10,     // 企业自编码
  lcPolicy = 11,      // 是否使用优惠政策
  lcZeroRate = 12,    // 零税率标识
  lcPolicyNote = 13,  // 优惠政策说明
  lcDeduction = 14,   // 差额税计算扣除额
  kLineColumnCount = 15
};

// Indexes of the catalogue view's columns (all text).
enum TCatalogueColumn : int {
  ccNumber = 0,    // 序号
  ccBM = 1,        // 自定义编码
  ccMC = 2,        // 商品名称
  ccSSFLBM = 3,    // 税收分类编码
  ccSSFLBMMC = 4,  // 税收分类名称
  ccSL = 5,        // 税率
  kCatalogueColumnCount = 6
};

// Indexes of the plan view's columns (all text).
enum TPlanColumn : int {
  pcDocument = 0,   // 单据号
  pcLines = 1,      // 行数
  pcAmount = 2,     // 不含税金额
  pcTax = 3,        // 税额
  pcInclusive = 4,  // 含税金额
  kPlanColumnCount = 5
};

// Most characters (as Utf8Length counts them) the user may type into a header field; 0 when the
// field is read-only.
namespace fieldlen {
constexpr int kBuyerName = 100;
constexpr int kBuyerTaxId = 25;
constexpr int kBuyerAddressPhone = 100;
constexpr int kBuyerBankAccount = 100;
constexpr int kReviewer = 8;
constexpr int kPayee = 8;
constexpr int kCodeVersion = 20;
}  // namespace fieldlen

class TInvoiceSheet {
 public:
  TInvoiceSheet();

  // Buyer (购货单位).
  std::string buyerName;          // 名称
  std::string buyerTaxId;         // 纳税人识别号
  std::string buyerAddressPhone;  // 地址、电话
  std::string buyerBankAccount;   // 开户行及账号
  // Invoice settings (开票设置).
  std::string reviewer;              // 复核人
  std::string payee;                 // 收款人
  std::string codeVersion = "29.0";  // 商品编码版本
  // Totals (发票金额、税额), read-only texts with two decimals.
  std::string totalInclusive;  // 含税金额
  std::string totalExclusive;  // 不含税金额
  std::string totalTax;        // 税额
  // Paths of the last imported workbook and the last written invoice file.
  std::string workbookPath;
  std::string invoiceFilePath;

  // True when the amounts of the imported sales list include tax.
  bool TaxInclusive = true;
  // True once an import has read its whole list; cleared when the next import starts. Lines left
  // by an import that stopped (a damaged file, a row error) are shown but never exported.
  bool importEndedNormally = false;

  // The invoice limit list: the selected entry (0 to 4, -1 for none).
  static constexpr int kLimitEntryCount = 5;
  int limitEntry = 2;
  // The entry's text as the list holds it (blanks included); empty when nothing is selected.
  std::string LimitEntryText() const;
  // The limit in yuan of the selected entry; 0 when nothing is selected.
  double InvoiceLimit() const;

  // Invoicing by the rules (按开票规则拆分和检查): split the list into invoices under the limit
  // and the line cap, keep the cents exact and check everything before writing. Off, the invoice
  // file is the single invoice of the sheet as it always was.
  bool splitByRules = false;
  int maxLinesPerInvoice = 0;  // 每张最多行数; 0 for no cap
  std::string documentPrefix;  // prefix of the document numbers; empty: the date and time

  // The e-invoice batch workbook (数电批量开票表): the platform's template the seller downloaded,
  // and whether the invoices are special VAT invoices (增值税专用发票) or ordinary ones (普通发票).
  std::string einvoiceTemplatePath;
  bool specialInvoice = false;

  // Captions of line columns 5 and 6 follow TaxInclusive.
  void SetPriceCaptions(bool taxInclusive);

  TGridTable LineTable;      // 开票销货清单
  TGridTable CatalogueView;  // 自定义商品信息
  TGridTable PlanView;       // 拆分结果: one row per planned invoice and a total row
};

}  // namespace vantrel
