#pragma once
// The checks of single fields before an invoice is written: lengths in GBK bytes as the invoicing
// client counts them, characters the file cannot carry, the buyer's tax number, the rate and the
// classification code. Each problem goes into the report with its place.

#include <cstddef>
#include <string_view>

#include "invoice/CheckReport.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/Money.h"

namespace vantrel {

// The text's length in GBK bytes (a Chinese character counts 2), checked against `maxBytes`;
// a character GBK cannot hold and a control character XML cannot carry are errors too. `what`
// names the field in the sentence ("商品名称").
void CheckGbkText(std::string_view text, size_t maxBytes, int sheetRow, std::string_view column,
                  std::string_view what, TCheckReport& report);

// The buyer and invoice fields of the sheet: their lengths in GBK bytes (with `gbkTexts`) and the
// buyer's tax number (empty, or 15, 17, 18 or 20 upper-case letters and digits).
void CheckHeaderFields(const TInvoiceSheet& sheet, bool gbkTexts, TCheckReport& report);

// The rate text: one of the rates an invoice may carry. Returns the rate when it is usable for
// the arithmetic at all (a plain decimal below 1), whether or not it is one of them.
std::optional<TRate> CheckRate(std::string_view rateText, int sheetRow, TCheckReport& report);

// The trimmed code of a line: present, digits only, at most 19 of them (padded with "0" to 19),
// in the shipped table, not a summary code; a code that is withdrawn is a warning, and so is a
// rate that is not the code's own (unless a preferential policy or a zero-rate mark explains it,
// `policyRate`). Returns the 19-character code ("" when missing).
std::string CheckCode(std::string_view code, TRate rate, bool policyRate, int sheetRow,
                      TCheckReport& report);

}  // namespace vantrel
