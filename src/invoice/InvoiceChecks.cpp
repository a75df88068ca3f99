/*
 * Checks invoice sheet values and records each problem in a TCheckReport, returning the parsed or
 * completed value where a caller needs one. CheckHeaderFields runs CheckGbkText over the header
 * fields and checks the shape of the buyer's tax ID. CheckRate accepts only the rates in
 * kInvoiceRates. CheckCode pads a classification code to 19 digits, looks it up, and compares its
 * rates with the line's rate.
 */
#include "invoice/InvoiceChecks.h"

#include "base/TextCodec.h"
#include "base/TrimText.h"
#include "base/XmlText.h"
#include "invoice/ClassificationTable.h"

namespace vantrel {
namespace {

constexpr size_t kCodeLength = 19;

// The rates an invoice may carry, in millionths.
constexpr int64_t kInvoiceRates[] = {0,     10000,  15000,  30000,  50000,  60000,
                                     90000, 100000, 110000, 130000, 160000, 170000};

std::string Quoted(std::string_view text) {
  return "“" + std::string(text) + "”";
}

bool IsTaxIdCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void CheckGbkText(std::string_view text, size_t maxBytes, int sheetRow, std::string_view column,
                  std::string_view what, TCheckReport& report) {
  // The three checks run in order and stop at the first failure, so a field gets at most one of
  // these errors. The length limit counts GBK bytes, not UTF-8 bytes.
  if (const unsigned char c = FirstXmlControl(text)) {
    report.Error(sheetRow, column,
                 std::string(what) + "含有开票文件不能表示的控制字符" + Quoted(ControlCodeText(c)));
    return;
  }
  const TGbkResult gbk = Utf8ToGbk(text);
  if (gbk.failure) {
    report.Error(sheetRow, column,
                 std::string(what) + "含有GBK编码不能表示的字符" + Quoted(gbk.failure->utf8));
    return;
  }
  if (gbk.bytes.size() > maxBytes)
    report.Error(sheetRow, column,
                 std::string(what) + "最多" + std::to_string(maxBytes) +
                     "个字节（一个汉字占2个字节），现有" + std::to_string(gbk.bytes.size()) +
                     "个字节");
}

void CheckHeaderFields(const TInvoiceSheet& sheet, bool gbkTexts, TCheckReport& report) {
  struct TField {
    const std::string& text;
    size_t maxBytes;
    const char* caption;
  };
  // Row 0 with the caption as column makes Place show the caption alone.
  const TField fields[] = {{sheet.buyerName, 100, "购货单位名称"},
                           {sheet.buyerTaxId, 20, "购货单位纳税人识别号"},
                           {sheet.buyerAddressPhone, 100, "购货单位地址、电话"},
                           {sheet.buyerBankAccount, 100, "购货单位开户行及账号"},
                           {sheet.reviewer, 8, "复核人"},
                           {sheet.payee, 8, "收款人"},
                           {sheet.codeVersion, 20, "商品编码版本"}};
  if (gbkTexts)
    for (const TField& f : fields)
      CheckGbkText(f.text, f.maxBytes, 0, f.caption, f.caption, report);

  const std::string_view taxId = sheet.buyerTaxId;
  // The tax ID shape is checked whether or not gbkTexts is set, and an empty ID is not checked
  // here.
  if (taxId.empty()) return;
  const size_t n = taxId.size();
  bool valid = n == 15 || n == 17 || n == 18 || n == 20;
  // The length must be 15, 17, 18 or 20, and each character a digit or a capital letter. So a
  // lowercase letter or a length of 16 fails.
  for (char c : taxId) valid = valid && IsTaxIdCharacter(c);
  if (!valid)
    report.Error(0, "购货单位纳税人识别号",
                 "纳税人识别号" + Quoted(taxId) + "应为15、17、18或20位大写字母和数字");
}

std::optional<TRate> CheckRate(std::string_view rateText, int sheetRow, TCheckReport& report) {
  const std::optional<TRate> rate = ParseRate(TrimView(rateText));
  bool allowed = false;
  if (rate)
    for (int64_t r : kInvoiceRates) allowed = allowed || rate->millionths == r;
  if (!allowed)
    report.Error(sheetRow, "G",
                 "税率" + Quoted(rateText) +
                     "不是发票可用的税率（0、0.01、0.015、0.03、0.05、0.06、0.09、0.1、0.11、"
                     "0.13、0.16、0.17）");
  return rate;
}

std::string CheckCode(std::string_view code, TRate rate, bool policyRate, int sheetRow,
                      TCheckReport& report) {
  const std::string_view trimmed = TrimView(code);
  if (trimmed.empty()) {
    report.Error(sheetRow, "H", "未填写税收分类编码");
    return "";
  }
  bool digits = true;
  for (char c : trimmed) digits = digits && c >= '0' && c <= '9';
  if (!digits || trimmed.size() > kCodeLength) {
    report.Error(sheetRow, "H",
                 "税收分类编码" + Quoted(trimmed) + "应为不超过19位的数字（不足19位的末尾补0）");
    // The trimmed text is returned as given when it is not a usable code.
    return std::string(trimmed);
  }
  std::string full(trimmed);
  // Short codes are padded with zeros on the right, so "1010101" becomes "1010101000000000000".
  full.append(kCodeLength - full.size(), '0');
  const std::optional<TClassificationCode> entry = FindClassificationCode(full);
  if (!entry) {
    report.Error(sheetRow, "H", "税收分类编码" + full + "不在税收分类编码表中");
  } else if (entry->summary) {
    report.Error(sheetRow, "H",
                 "税收分类编码" + full + "（" + std::string(entry->shortName) +
                     "）是汇总项，不能用于开票，请选用其下级编码");
  } else {
    if (!entry->inForce) report.Warning(sheetRow, "H", "税收分类编码" + full + "已停用");
    // A code no longer in force only draws a warning. Rates are compared only for codes that are
    // found and are not summary codes, and policyRate turns that comparison off.
    if (!policyRate && !IsOfficialRate(*entry, rate))
      report.Warning(sheetRow, "G",
                     "税率" + RateText(rate) + "与税收分类编码" + full + "（" +
                         std::string(entry->shortName) + "）规定的税率" +
                         std::string(entry->rates) + "不同");
  }
  return full;
}

}  // namespace vantrel
