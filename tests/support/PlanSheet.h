#pragma once
// Invoice sheets for the plan tests: lines as an import that ended normally leaves them.

#include <string>
#include <vector>

#include "invoice/InvoiceSheet.h"

namespace vantrel::test {

struct TPlanRow {
  std::string name{};
  std::string quantity{};
  std::string price{};
  double amount = 0;
  std::string rate = "0.13";
  std::string code = "1030112030000000000";                     // 淀粉制品, 13 %
  std::string policy{}, zeroRate{}, policyText{}, deduction{};  // columns J to M
  std::string model{}, unit{}, ownCode{};
};

// A sheet with the rows as lines numbered from sheet row 2, the limit entry (0: 一千, -1: none)
// and the tax-inclusive flag.
inline TInvoiceSheet PlanSheet(const std::vector<TPlanRow>& rows, int limitEntry = 0,
                               bool taxInclusive = false) {
  TInvoiceSheet sheet;
  sheet.TaxInclusive = taxInclusive;
  sheet.limitEntry = limitEntry;
  sheet.importEndedNormally = true;
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < t.RowCount(); ++r) {
    const TPlanRow& row = rows[static_cast<size_t>(r)];
    t.SetInteger(r, lcNumber, r + 1);
    t.SetText(r, lcName, row.name);
    t.SetText(r, lcModel, row.model);
    t.SetText(r, lcUnit, row.unit);
    t.SetText(r, lcQuantity, row.quantity);
    t.SetText(r, lcPrice, row.price);
    t.SetNumber(r, lcAmount, row.amount);
    t.SetText(r, lcRate, row.rate);
    t.SetText(r, lcCode, row.code);
    t.SetText(r, lcOwnCode, row.ownCode);
    t.SetText(r, lcPolicy, row.policy);
    t.SetText(r, lcZeroRate, row.zeroRate);
    t.SetText(r, lcPolicyNote, row.policyText);
    t.SetText(r, lcDeduction, row.deduction);
  }
  return sheet;
}

}  // namespace vantrel::test
