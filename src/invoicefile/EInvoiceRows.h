#pragma once
// What goes where in the batch workbook: one row of 1-发票基本信息 per planned invoice and one row
// of 2-发票明细信息 per goods line (its discount lines folded into 折扣金额), joined by 发票流水号,
// and the checks the platform's batch import makes of those texts, added to the plan's report.

#include <string>
#include <string_view>
#include <vector>

#include "invoice/CheckReport.h"
#include "invoice/InvoicePlan.h"
#include "invoice/InvoiceSheet.h"
#include "invoicefile/EInvoiceTemplate.h"
#include "invoicefile/EInvoiceWorkbook.h"

namespace vantrel {

// A text whose last blank-separated part is a number (a telephone number, an account number),
// split there: "北京市海淀区1号 010-12345678" gives the address and the number. Without such an
// ending the whole text stays in `text` and `number` is empty.
struct TTextAndNumber {
  std::string text;
  std::string number;
};
// `minDigits`: the fewest digits the last part must hold to count as a number.
TTextAndNumber SplitTrailingNumber(std::string_view text, size_t minDigits);

// The most detail rows one invoice may have: beyond the first the import may fail, beyond the
// second the platform refuses the file.
constexpr int kLinesMayFail = 2000;
constexpr int kMostLines = 5000;

struct TEInvoiceRows {
  std::vector<TFilledRow> invoices;  // 1-发票基本信息, from row 4
  std::vector<TFilledRow> lines;     // 2-发票明细信息, from row 4
};

// The rows of the plan's invoices in the template's columns, with the buyer and invoice fields
// from the sheet. Adds to `report` what the platform would refuse: a special invoice without the
// buyer's tax number, texts longer than their column allows, a rate that is no decimal, a value
// not in its column's drop-down list, margin-taxation lines, numbers with more decimals than
// allowed, and invoices with too many detail rows.
TEInvoiceRows EInvoiceRowsOf(const TInvoicePlan& plan, const TInvoiceSheet& sheet,
                             const TEInvoiceTemplate& tpl, TCheckReport& report);

}  // namespace vantrel
