#pragma once
// The invoice plan: the invoice sheet turned into the invoices that go out, following the rules
// of the invoicing client and the e-invoice platform. Amounts are exact cents; a line over the
// invoice limit is split into pieces, a goods line stays with its discount lines, lines are
// packed into as few invoices as first fit gives under the limit and the line cap, and a line
// with a deduction (margin taxation) gets an invoice of its own. Every problem found on the way
// goes into one check report. The Kp invoice file and the e-invoice batch workbook are both
// written from a plan; the window only shows it.

#include <cstdint>
#include <string>
#include <vector>

#include "invoice/CheckReport.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/LineFlags.h"
#include "invoice/Money.h"

namespace vantrel {

struct TPlanLine {
  int sheetRow = 0;       // the workbook row the line comes from
  bool discount = false;  // a discount line (negative) that follows its goods line
  std::string name;       // 商品名称 (a discount line carries its goods line's)
  std::string model;      // 规格型号
  std::string unit;       // 计量单位
  // 数量: as typed for a whole line, worked out for a piece of a split line; empty when the line
  // has none (then the unit price is left empty too).
  std::string quantity;
  // The unit price as typed, in the list's own terms (tax-inclusive when the list is); empty
  // when none was typed.
  std::string typedPrice;
  std::string rateText;  // the rate as a decimal text ("0.13")
  TRate rate;
  int64_t amount = 0;      // Je: tax-exclusive, cents
  int64_t tax = 0;         // the client's tax of `amount`
  int64_t listAmount = 0;  // the amount in the list's own terms (tax-inclusive when it is)
  std::string code;        // classification code, 19 characters
  std::string ownCode;     // 企业自编码
  TLineFlags flags;

  // Dj: the tax-exclusive unit price amount / quantity in the 15-digit general form; empty
  // without a quantity.
  std::string UnitPriceText() const;
};

// The sum of one money field (&TPlanLine::amount, ::tax, ::listAmount) over lines.
int64_t SumOf(const std::vector<TPlanLine>& lines, int64_t TPlanLine::*field);

struct TPlanInvoice {
  std::string documentNumber;  // 单据号: prefix, "-", number from 1
  bool margin = false;         // one line with a deduction (差额征税)
  std::vector<TPlanLine> lines;

  int64_t Amount() const;  // Σ Je
  int64_t Tax() const;     // Σ tax
};

// What the plan is written into. The invoicing client's file counts texts in GBK bytes and
// carries only GBK; the e-invoice workbook counts characters and checks its own lengths.
enum class TPlanTarget { InvoiceFile, EInvoiceWorkbook };

struct TPlanOptions {
  int maxLines = 0;            // most lines an invoice may hold; 0 for no cap
  std::string documentPrefix;  // empty: the local date and time, yyyyMMddHHmmss
  TPlanTarget target = TPlanTarget::InvoiceFile;
};

struct TInvoicePlan {
  bool taxInclusive = false;
  std::vector<TPlanInvoice> invoices;
  TCheckReport report;

  int64_t TotalAmount() const;     // Σ Je over all invoices
  int64_t TotalTax() const;        // Σ tax
  int64_t TotalInclusive() const;  // Σ (Je + tax)
};

// Builds the plan of the sheet's lines (up to the first blank goods name) under the sheet's
// invoice limit and the options, checking the header fields and every line on the way. Lines
// that cannot be planned (an amount that is no number) are left out and reported as errors.
TInvoicePlan BuildInvoicePlan(const TInvoiceSheet& sheet, const TPlanOptions& options);

// The local date and time as yyyyMMddHHmmss.
std::string DefaultDocumentPrefix();

// Fills the sheet's plan view (拆分结果) with one row per invoice and a total row, and the three
// totals fields with the plan's figures.
void ShowPlan(const TInvoicePlan& plan, TInvoiceSheet& sheet);

}  // namespace vantrel
