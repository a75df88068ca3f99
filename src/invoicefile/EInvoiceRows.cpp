/*
 * Turns an invoice plan into the text cells of the template's two sheets and checks each text
 * against the platform's limits, adding errors and warnings to the plan's report. EInvoiceRowsOf
 * writes the cells shared by all invoices once, through a TCellWriter bound to the invoice sheet.
 * For each invoice it then writes the serial plus a copy of those shared cells, and one detail row
 * per goods line through a second writer on the line sheet. Discount lines are folded into the
 * discount cell of the goods line before them. Columns are looked up by header, so a row holds
 * only columns the template has.
 */
#include "invoicefile/EInvoiceRows.h"

#include <algorithm>

#include "base/TrimText.h"
#include "base/Utf8.h"
#include "base/XmlText.h"
#include "invoice/Money.h"
#include "invoicefile/EInvoiceColumns.h"

namespace vantrel {
namespace {

namespace col = einvoice;

// Where an issue is shown: a sales-list row and column letter, or a header field's caption.
struct TPlace {
  // 0 marks a header field of the window rather than a sales-list row; `column` then holds the
  // field's caption.
  int sheetRow = 0;
  std::string_view column;
};

// Captions of the window's fields, for issues of the header fields.
constexpr std::string_view kBuyerNameCaption = "购买方名称";
constexpr std::string_view kBuyerTaxIdCaption = "购买方纳税人识别号";
constexpr std::string_view kAddressPhoneCaption = "购买方地址、电话";
constexpr std::string_view kBankAccountCaption = "购买方开户行及账号";
constexpr std::string_view kPayeeCaption = "收款人";
constexpr std::string_view kReviewerCaption = "复核人";
constexpr std::string_view kInvoiceTypeCaption = "发票类型";
constexpr std::string_view kTaxInclusiveCaption = "是否含税";
constexpr std::string_view kDocumentCaption = "单据号";

// Most characters of each column the platform takes.
constexpr size_t kSerialChars = 20;
constexpr size_t kBuyerNameChars = 100;
constexpr size_t kTaxIdChars = 20;
constexpr size_t kAddressChars = 100;
constexpr size_t kPhoneChars = 50;
constexpr size_t kBankChars = 100;
constexpr size_t kAccountChars = 100;
constexpr size_t kPersonChars = 16;
constexpr size_t kItemNameChars = 100;
constexpr size_t kCodeChars = 20;
constexpr size_t kModelChars = 40;
constexpr size_t kUnitChars = 22;
constexpr size_t kNumberChars = 16;
constexpr size_t kNumberDecimals = 13;

// The fewest digits a trailing telephone or account number has.
constexpr size_t kPhoneDigits = 7;
constexpr size_t kAccountDigits = 6;

// The UTF-8 form of the ideographic space, three bytes long.
constexpr std::string_view kFullWidthBlank = "\u3000";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A plain decimal number: digits, at most one point with digits after it, an optional minus.
bool IsPlainDecimal(std::string_view text) {
  // Examples: "12" and "-0.5" pass; "", "-", ".5", "3.", "1.2.3" and "1e3" fail. The minus is
  // stripped first, so "-" alone leaves an empty whole part.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return false;
  return std::all_of(whole.begin(), whole.end(), IsDigit) &&
         std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

// Counts the characters after the first point, e.g. 3 for "1.250", and 0 when there is no point.
size_t Decimals(std::string_view text) {
  const size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : text.size() - point - 1;
}

// Puts texts into the columns of one template sheet and checks each against what the platform
// takes.
class TCellWriter {
 public:
  TCellWriter(const TTemplateSheet& sheet, TCheckReport& report) : sheet_(sheet), report_(report) {}

  // `maxChars` 0: no length limit. An empty text writes no cell.
  void Put(TFilledRow& row, std::string_view header, std::string text, size_t maxChars,
           TPlace place) {
    // Empty texts are neither written nor checked, so a blank optional field raises no issue.
    if (text.empty()) return;
    const int column = sheet_.Column(header);
    if (column < 0) return;  // the template check makes sure every header is there
    const std::string name(header);
    // Length is counted with Utf8Length, not in bytes; a 101-character buyer name against
    // kBuyerNameChars 100 gives an error.
    if (const size_t length = Utf8Length(text); maxChars > 0 && length > maxChars)
      report_.Error(place.sheetRow, place.column,
                    "【" + name + "】最多" + std::to_string(maxChars) + "个字符，现有" +
                        std::to_string(length) + "个字符。");
    // FirstXmlControl gives 0 when the text has no such character, and 0 reads as false here.
    if (const unsigned char c = FirstXmlControl(text))
      report_.Error(
          place.sheetRow, place.column,
          "【" + name + "】含有电子发票服务平台不能导入的控制字符“" + ControlCodeText(c) + "”。");
    // A column has a list only when its template range carries a resolvable list validation. The
    // text must then match one entry exactly.
    if (const auto* list = sheet_.List(column);
        list && std::find(list->begin(), list->end(), text) == list->end())
      report_.Error(place.sheetRow, place.column,
                    "“" + text + "”不在导入模板【" + name + "】列的下拉列表中。");
    // The cell is written even after an error, so the report can list every issue while the row
    // stays complete.
    row.push_back({column, std::move(text)});
  }

  // A quantity or unit price: a plain decimal of at most 16 characters and 13 decimals.
  void PutNumber(TFilledRow& row, std::string_view header, std::string text, TPlace place) {
    // A text that fails the decimal test skips the decimals test. An empty text passes both, and
    // Put then writes nothing.
    if (!text.empty() && !IsPlainDecimal(text))
      report_.Error(
          place.sheetRow, place.column,
          "【" + std::string(header) + "】“" + text + "”不是电子发票服务平台能导入的数字。");
    else if (Decimals(text) > kNumberDecimals)
      report_.Error(
          place.sheetRow, place.column,
          "【" + std::string(header) + "】最多" + std::to_string(kNumberDecimals) + "位小数。");
    // Put adds the 16-character limit: "123456789.1234567" has 17 characters but only 7 decimals,
    // so it gets just the length error.
    Put(row, header, std::move(text), kNumberChars, place);
  }

 private:
  const TTemplateSheet& sheet_;
  TCheckReport& report_;
};

// The cells of 1-发票基本信息 that every invoice of the plan shares, checked once.
TFilledRow SharedInvoiceCells(const TInvoicePlan& plan, const TInvoiceSheet& sheet,
                              TCellWriter& writer, TCheckReport& report) {
  TFilledRow row;
  // These fixed values have no length limit (0), but a drop-down list on the template column still
  // checks them.
  writer.Put(row, col::kInvoiceType, sheet.specialInvoice ? "增值税专用发票" : "普通发票", 0,
             {0, kInvoiceTypeCaption});
  writer.Put(row, col::kTaxInclusive, plan.taxInclusive ? "是" : "否", 0,
             {0, kTaxInclusiveCaption});
  writer.Put(row, col::kBuyerName, TrimText(sheet.buyerName), kBuyerNameChars,
             {0, kBuyerNameCaption});
  // The tax number is trimmed before the emptiness test, so a field holding only blanks counts as
  // missing for a special invoice.
  const std::string taxId = TrimText(sheet.buyerTaxId);
  if (sheet.specialInvoice && taxId.empty())
    report.Error(0, kBuyerTaxIdCaption, "开具增值税专用发票必须填写购买方纳税人识别号。");
  writer.Put(row, col::kBuyerTaxId, taxId, kTaxIdChars, {0, kBuyerTaxIdCaption});
  // Both parts report at the one combined field's caption, since the address and the phone come
  // from a single window field. A phone needs 7 digits to split off, an account only 6.
  const TTextAndNumber address = SplitTrailingNumber(sheet.buyerAddressPhone, kPhoneDigits);
  writer.Put(row, col::kBuyerAddress, address.text, kAddressChars, {0, kAddressPhoneCaption});
  writer.Put(row, col::kBuyerPhone, address.number, kPhoneChars, {0, kAddressPhoneCaption});
  const TTextAndNumber bank = SplitTrailingNumber(sheet.buyerBankAccount, kAccountDigits);
  writer.Put(row, col::kBuyerBank, bank.text, kBankChars, {0, kBankAccountCaption});
  writer.Put(row, col::kBuyerAccount, bank.number, kAccountChars, {0, kBankAccountCaption});
  writer.Put(row, col::kPayee, TrimText(sheet.payee), kPersonChars, {0, kPayeeCaption});
  writer.Put(row, col::kReviewer, TrimText(sheet.reviewer), kPersonChars, {0, kReviewerCaption});
  return row;
}

// The detail row of a goods line (its discount is put in later).
TFilledRow LineCells(const std::string& serial, const TPlanLine& line, TCellWriter& writer,
                     TCheckReport& report) {
  TFilledRow row;
  const int r = line.sheetRow;
  // The letters name the sales-list columns the values came from and only place issues in the
  // report. The serial is not length-checked here; that check happens once on the invoice row.
  writer.Put(row, col::kSerial, serial, 0, {r, "A"});
  writer.Put(row, col::kItemName, line.name, kItemNameChars, {r, "A"});
  writer.Put(row, col::kItemCode, line.code, kCodeChars, {r, "H"});
  writer.Put(row, col::kModel, line.model, kModelChars, {r, "B"});
  writer.Put(row, col::kUnit, line.unit, kUnitChars, {r, "C"});
  writer.PutNumber(row, col::kQuantity, line.quantity, {r, "D"});
  // Without a quantity the platform takes no unit price either.
  writer.PutNumber(row, col::kPrice, line.quantity.empty() ? std::string() : line.typedPrice,
                   {r, "E"});
  // The line's list amount is formatted by CentsText and has no length limit.
  writer.Put(row, col::kAmount, CentsText(line.listAmount), 0, {r, "F"});
  const std::string rate = RateText(line.rate);
  // The platform takes the rate as a decimal fraction ("0.13"), never as a percentage.
  if (!IsPlainDecimal(rate) || rate.front() == '-')
    report.Error(r, "G", "税率“" + rate + "”不是小数形式（如0.13），电子发票服务平台不能导入。");
  writer.Put(row, col::kRate, rate, 0, {r, "G"});
  writer.Put(row, col::kPolicy, line.flags.policy ? "是" : "否", 0, {r, "J"});
  writer.Put(row, col::kPolicyType, line.flags.policyText, 0, {r, "L"});
  return row;
}

}  // namespace

TTextAndNumber SplitTrailingNumber(std::string_view text, size_t minDigits) {
  // The whole trimmed text is scanned so that the last blank wins. A full-width blank is matched
  // as its three-byte sequence, and `after` skips all of it.
  const std::string_view trimmed = TrimView(text);
  // The last blank: an ASCII one or a full-width one.
  size_t blank = std::string_view::npos, after = 0;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == ' ' || trimmed[i] == '\t') {
      blank = i;
      after = i + 1;
    } else if (trimmed.substr(i, kFullWidthBlank.size()) == kFullWidthBlank) {
      blank = i;
      after = i + kFullWidthBlank.size();
    }
  }
  // The default result: the trimmed text left whole, with an empty number.
  TTextAndNumber out{std::string(trimmed), {}};
  if (blank == std::string_view::npos) return out;
  const std::string_view number = trimmed.substr(after);
  const std::string_view rest = TrimView(trimmed.substr(0, blank));
  size_t digits = 0;
  // The last part may hold only digits and - + ( ); any other character, e.g. a letter, keeps the
  // text whole.
  for (const char c : number) {
    if (IsDigit(c))
      ++digits;
    else if (c != '-' && c != '+' && c != '(' && c != ')')
      return out;
  }
  // Example: "Bank 123456" with minDigits 6 splits. "Room 12" with 7 does not, and neither does a
  // text with nothing before the blank.
  if (digits < minDigits || rest.empty()) return out;
  out.text = std::string(TrimView(rest));
  out.number = std::string(number);
  return out;
}

TEInvoiceRows EInvoiceRowsOf(const TInvoicePlan& plan, const TInvoiceSheet& sheet,
                             const TEInvoiceTemplate& tpl, TCheckReport& report) {
  TEInvoiceRows rows;
  TCellWriter invoiceWriter(tpl.invoices, report);
  TCellWriter lineWriter(tpl.lines, report);
  // Shared cells are checked once here, so an issue in a header field is reported once rather than
  // once per invoice.
  const TFilledRow shared = SharedInvoiceCells(plan, sheet, invoiceWriter, report);
  for (const TPlanInvoice& invoice : plan.invoices) {
    const std::string& serial = invoice.documentNumber;
    TFilledRow& head = rows.invoices.emplace_back();
    // The document number becomes the 发票流水号 that joins this row to its detail rows; its
    // 20-character limit is checked here only.
    invoiceWriter.Put(head, col::kSerial, serial, kSerialChars, {0, kDocumentCaption});
    head.insert(head.end(), shared.begin(), shared.end());

    // Discount lines fold into the goods line they follow: the platform adds the discount line
    // itself from 折扣金额.
    const size_t first = rows.lines.size();
    std::vector<int64_t> discounts;
    for (const TPlanLine& line : invoice.lines) {
      // Margin taxation is reported per line, so a margin invoice gets one error for each of its
      // lines.
      if (invoice.margin || line.flags.deduction != 0)
        report.Error(line.sheetRow, "M",
                     "电子发票服务平台的批量开具不支持差额征税，请在平台上单独开具这张发票。");
      // A discount line subtracts its list amount from the value kept for the goods line just
      // before it. Several discount lines in a row add up on that same goods line. A discount line
      // with no goods line before it in the invoice is an error and is dropped.
      if (line.discount) {
        if (discounts.empty())
          report.Error(line.sheetRow, "F", "折扣行前没有它所折扣的商品行。");
        else
          discounts.back() -= line.listAmount;
        continue;
      }
      rows.lines.push_back(LineCells(serial, line, lineWriter, report));
      discounts.push_back(0);
    }
    // Only nonzero values get a 折扣金额 cell. The issue place is the document field, since a folded
    // value has no single sales-list row.
    for (size_t i = 0; i < discounts.size(); ++i)
      if (discounts[i] != 0)
        lineWriter.Put(rows.lines[first + i], col::kDiscount, CentsText(discounts[i]), 0,
                       {0, kDocumentCaption});
    // Counted after folding, so discount lines do not count toward the limits: 2001 goods lines
    // give a warning, 5001 an error.
    const int count = static_cast<int>(discounts.size());
    const std::string counted =
        "单据号“" + serial + "”的发票有" + std::to_string(count) + "行明细，";
    if (count > kMostLines)
      report.Error(0, kDocumentCaption,
                   counted + "电子发票服务平台不接受超过" + std::to_string(kMostLines) +
                       "行明细的发票，请设置每张发票最多行数，分成几张发票。");
    else if (count > kLinesMayFail)
      report.Warning(
          0, kDocumentCaption,
          counted + "超过" + std::to_string(kLinesMayFail) +
              "行时导入电子发票服务平台可能失败，可设置每张发票最多行数，分成几张发票。");
  }
  return rows;
}

}  // namespace vantrel
