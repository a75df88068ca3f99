/*
 * Tests BuildInvoicePlan, which turns a sheet of list rows into invoices whose lines are split and
 * packed under a per-invoice amount limit and an optional line cap. Plan, Shape and Errors reduce
 * a plan to values a test can compare: the planned shape of each invoice, and its error-level
 * issues with their places. The tests cover splitting and first-fit packing, discounts that stay
 * with their goods line, margin lines, tax-inclusive amounts, totals kept after splitting, and
 * document numbers with their byte limit. They also cover the view ShowPlan fills, random lists
 * checked against every rule, and byte checks that apply only when planning for the invoice file.
 */
#include "invoice/InvoicePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "support/PlanSheet.h"

namespace vantrel {
namespace {

using test::PlanSheet;
using test::TPlanRow;

// The options take the line cap first and the document prefix second; the tests pass 0 wherever no
// cap is meant, and the random test checks the cap only when it is above 0.
TInvoicePlan Plan(const TInvoiceSheet& sheet, int maxLines = 0) {
  return BuildInvoicePlan(sheet, {maxLines, "T"});
}

// Each invoice as "Je@quantity Je@quantity ...", discount lines marked with "d".
std::vector<std::string> Shape(const TInvoicePlan& plan) {
  std::vector<std::string> out;
  for (const TPlanInvoice& invoice : plan.invoices) {
    std::string s;
    for (const TPlanLine& line : invoice.lines) {
      if (!s.empty()) s += ' ';
      // CentsText gives two decimals with a leading minus for negatives, so a discount line of
      // -240.00 renders as "d-240.00". A line without a quantity renders as its bare amount.
      s += (line.discount ? "d" : "") + CentsText(line.amount);
      if (!line.quantity.empty()) s += "@" + line.quantity;
    }
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> Errors(const TInvoicePlan& plan) {
  std::vector<std::string> out;
  // Sorted gives a fixed order, so comparing with an expected vector does not depend on the order
  // in which issues were raised.
  for (const TCheckIssue& i : plan.report.Sorted())
    if (i.level == TIssueLevel::Error) out.push_back(i.Place() + " " + i.text);
  return out;
}

using TShape = std::vector<std::string>;

// Splitting and packing under the 一千 limit (1000.00), tax-exclusive amounts.
TEST(InvoicePlan, SplitsAndPacksUnderTheLimit) {
  // A failing expectation prints the case's what, so the broken rule is named in the output.
  struct TCase {
    const char* what;
    std::vector<TPlanRow> rows;
    int maxLines;
    TShape shape;
  } const cases[] = {
      {"exactly at the limit", {{"甲", "", "", 1000.00}}, 0, {"1000.00"}},
      {"one cent over, no quantity: equal cents, the first piece takes the odd cent",
       {{"甲", "", "", 1000.01}},
       0,
       {"500.01", "500.00"}},
      {"whole quantities at the unit price, the rest last",
       {{"甲", "25", "100", 2500}},
       0,
       {"1000.00@10", "1000.00@10", "500.00@5"}},
      {"one unit dearer than the limit: equal cents, quantities in proportion",
       {{"甲", "2", "1500", 3000}},
       0,
       {"1000.00@0.666667", "1000.00@0.666667", "1000.00@0.666666"}},
      {"fractional quantity: the last piece takes the rest of it",
       {{"甲", "2.5", "600", 1500}},
       0,
       {"600.00@1", "900.00@1.5"}},
      {"the pieces of a split line and later lines fill earlier invoices first",
       {{"甲", "3.5", "400", 1400}, {"乙", "", "", 150}},
       0,
       {"800.00@2 150.00", "600.00@1.5"}},
      {"a discounted unit is split on its net amount, each piece with its share",
       {{"甲", "20", "100", 2000}, {"甲", "", "", -400}},
       0,
       {"1200.00@12 d-240.00", "800.00@8 d-160.00"}},
      {"first fit in the order invoices were opened",
       {{"甲", "", "", 700}, {"乙", "", "", 400}, {"丙", "", "", 300}, {"丁", "", "", 600}},
       0,
       {"700.00 300.00", "400.00 600.00"}},
      {"the line cap",
       {{"甲", "", "", 1},
        {"乙", "", "", 2},
        {"丙", "", "", 3},
        {"丁", "", "", 4},
        {"戊", "", "", 5}},
       2,
       {"1.00 2.00", "3.00 4.00", "5.00"}},
      {"a goods line and its discount never part, even at the cap",
       {{"甲", "", "", 10}, {"乙", "", "", 20}, {"乙", "", "", -5}},
       2,
       {"10.00", "20.00 d-5.00"}},
      {"a margin line goes alone",
       {{"甲", "", "", 10},
        {"乙", "", "", 20, "0.06", "3040201010000000000", "", "", "", "5"},
        {"丙", "", "", 30}},
       0,
       {"10.00 30.00", "20.00"}},
  };
  // Every case must also plan without errors, so a shape that is right only because a row was
  // rejected still fails.
  for (const TCase& c : cases) {
    const TInvoicePlan plan = Plan(PlanSheet(c.rows), c.maxLines);
    EXPECT_EQ(Shape(plan), c.shape) << c.what;
    EXPECT_EQ(Errors(plan), std::vector<std::string>{}) << c.what;
  }
}

// Limit entry -1 selects no limit (InvoiceLimit is then 0), so 10000.00 and 5000.00 share a single
// invoice uncut.
TEST(InvoicePlan, NoLimitSelectedSplitsNothing) {
  const TInvoicePlan plan =
      Plan(PlanSheet({{"甲", "100", "100", 10000}, {"乙", "", "", 5000}}, -1));
  EXPECT_EQ(Shape(plan), (TShape{"10000.00@100 5000.00"}));
}

// The trailing "5" of the margin row becomes a deduction of 500 cents. The margin row is planned
// alone on the first invoice, and the plain row goes on a second one.
TEST(InvoicePlan, MarginAndDiscountFlags) {
  const TInvoicePlan plan = Plan(PlanSheet(
      {{"服务", "", "", 20, "0.06", "3040201010000000000", "", "", "", "5"}, {"甲", "", "", 10}}));
  ASSERT_EQ(plan.invoices.size(), 2u);
  EXPECT_TRUE(plan.invoices[0].margin);
  EXPECT_EQ(plan.invoices[0].lines[0].flags.deduction, 500);
  EXPECT_FALSE(plan.invoices[1].margin);
}

// Tax-inclusive lists: each Je is the cent value whose amount plus the client's tax is the typed
// amount; pieces keep the typed total.
TEST(InvoicePlan, TaxInclusiveAmountsAndPieces) {
  // The third argument makes the list tax-inclusive. At 13 %, 1130.00 inclusive is 1000.00
  // exclusive plus 130.00 tax, so each unit fills the 1000.00 limit exactly and the three units
  // become three invoices.
  TInvoicePlan plan = Plan(PlanSheet({{"甲", "3", "1130", 3390}}, 0, true));
  EXPECT_EQ(Shape(plan), (TShape{"1000.00@1", "1000.00@1", "1000.00@1"}));
  EXPECT_EQ(plan.TotalInclusive(), 339000);

  // 1234.00 at 13 %: no cent value gives it; the nearest below is noted.
  plan = Plan(PlanSheet({{"甲", "", "", 1234}}, -1, true));
  // ExclusiveOf(123400) at 13 % is 109203, whose tax is 14196 (from 14196.39). Together they make
  // 123399, so the total falls one cent short and a single note is raised.
  EXPECT_EQ(Shape(plan), (TShape{"1092.03"}));
  EXPECT_EQ(plan.TotalInclusive(), 123399);
  ASSERT_EQ(plan.report.Count(TIssueLevel::Note), 1);
  EXPECT_EQ(plan.report.Issues()[0].Place(), "第2行F列");
  EXPECT_NE(plan.report.Issues()[0].text.find("相差0.01元"), std::string::npos);

  // A discount in a tax-inclusive list.
  plan = Plan(PlanSheet({{"甲", "", "", 113}, {"甲", "", "", -11.3}}, -1, true));
  // 113.00 inclusive is 100.00 plus 13.00 tax, and -11.30 is -10.00 plus -1.30, so the tax total
  // is 1300 - 130 cents.
  EXPECT_EQ(Shape(plan), (TShape{"100.00 d-10.00"}));
  EXPECT_EQ(plan.TotalTax(), 1300 - 130);
}

// Whatever is split, the typed amounts and quantities add up to the list's own.
TEST(InvoicePlan, TotalsAreKeptAfterSplitting) {
  // The rows mix rates, a unit price that does not divide evenly, a fractional quantity with its
  // discount, and a one-cent line.
  const std::vector<TPlanRow> rows = {
      {"甲", "7", "333.33", 2333.31, "0.13"},
      {"乙", "1", "5555.55", 5555.55, "0.09", "1010101010000000000"},
      {"丙", "3.5", "999.99", 3499.97, "0.06", "3040201010000000000"},
      {"丙", "", "", -499.97, "0.06", "3040201010000000000"},
      {"丁", "", "", 0.01, "0.13"},
      {"戊", "12", "85.5", 1026, "0.03"}};
  for (bool inclusive : {false, true}) {
    const TInvoicePlan plan = Plan(PlanSheet(rows, 0, inclusive));
    // list adds up the typed amounts (listAmount) and amount adds up the planned Je. They are
    // equal only when the list excludes tax.
    int64_t list = 0, amount = 0;
    std::map<std::string, long double> quantity;
    for (const TPlanInvoice& invoice : plan.invoices) {
      // Limit entry 0 is 1000.00, that is 100000 cents.
      EXPECT_LE(invoice.Amount(), 100000) << invoice.documentNumber;
      for (const TPlanLine& line : invoice.lines) {
        list += line.listAmount;
        amount += line.amount;
        // Each piece's quantity text is parsed back and summed per goods name, so the rounded
        // pieces must add up to the typed quantity within 1e-12.
        if (!line.quantity.empty()) quantity[line.name] += std::stold(line.quantity);
        if (!inclusive) {
          EXPECT_EQ(line.amount, line.listAmount);
        }
      }
    }
    // The typed amounts in cents: 2333.31 is 233331, and so on, with the discount subtracted.
    EXPECT_EQ(list, 233331 + 555555 + 349997 - 49997 + 1 + 102600) << inclusive;
    if (!inclusive) {
      EXPECT_EQ(amount, list);
    }
    EXPECT_NEAR(static_cast<double>(quantity["甲"]), 7, 1e-12);
    EXPECT_NEAR(static_cast<double>(quantity["丙"]), 3.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(quantity["戊"]), 12, 1e-12);
    EXPECT_EQ(Errors(plan), std::vector<std::string>{});
  }
}

TEST(InvoicePlan, DocumentNumbers) {
  std::vector<TPlanRow> rows;
  // 900.00 lines cannot share a 1000.00 invoice, so the twelve rows become twelve invoices
  // numbered -1 to -12.
  for (int i = 0; i < 12; ++i) rows.push_back({"甲" + std::to_string(i), "", "", 900});
  TInvoicePlan plan = BuildInvoicePlan(PlanSheet(rows), {0, "发票ABC"});
  ASSERT_EQ(plan.invoices.size(), 12u);
  EXPECT_EQ(plan.invoices[0].documentNumber, "发票ABC-1");
  EXPECT_EQ(plan.invoices[11].documentNumber, "发票ABC-12");
  EXPECT_TRUE(plan.report.Empty());

  // 17 GBK bytes of prefix, "-" and two digits make 20 bytes and fit; one more does not.
  plan = BuildInvoicePlan(PlanSheet(rows), {0, "发票发票发票ABCDE"});
  EXPECT_TRUE(plan.report.Empty());
  // One extra byte puts the two-digit numbers over 20 bytes. A single error is reported, naming
  // the number ending in -12.
  plan = BuildInvoicePlan(PlanSheet(rows), {0, "发票发票发票ABCDEF"});
  EXPECT_EQ(Errors(plan),
            std::vector<std::string>{
                "单据号 单据号“发票发票发票ABCDEF-12”超过20个字节，请缩短单据号前缀"});

  // An empty prefix falls back to the default prefix, and only the first 8 bytes of the number are
  // compared with it.
  const std::string prefix = DefaultDocumentPrefix();
  EXPECT_EQ(prefix.size(), 14u);
  plan = BuildInvoicePlan(PlanSheet(rows), {0, ""});
  EXPECT_EQ(plan.invoices[0].documentNumber.substr(0, 8), prefix.substr(0, 8));
}

// 3 at 11.30 inclusive is 33.90, which is 30.00 exclusive, so the unit price shown is 30.00 / 3 =
// 10. Row 乙 has a price but no quantity, so no unit price is shown for it.
TEST(InvoicePlan, UnitPriceIsTheAmountOverTheQuantity) {
  const TInvoicePlan plan =
      Plan(PlanSheet({{"甲", "3", "11.3", 33.9}, {"乙", "", "5", 5}}, -1, true));
  const auto& lines = plan.invoices.at(0).lines;
  EXPECT_EQ(lines[0].amount, 3000);
  EXPECT_EQ(lines[0].UnitPriceText(), "10");
  EXPECT_EQ(lines[1].UnitPriceText(), "");
  // A price without a quantity cannot go on the invoice: a warning says so.
  EXPECT_EQ(plan.report.Count(TIssueLevel::Warning), 1);
}

// 700.00 and 400.00 exceed 1000.00 together and go on two invoices. A totals row follows them,
// with 13 % tax of 143.00 on 1100.00, giving 1243.00 inclusive.
TEST(InvoicePlan, ShowPlanFillsTheViewAndTheTotals) {
  TInvoiceSheet sheet = PlanSheet({{"甲", "", "", 700}, {"乙", "", "", 400}}, 0);
  ShowPlan(Plan(sheet), sheet);
  ASSERT_EQ(sheet.PlanView.RowCount(), 3);
  EXPECT_EQ(sheet.PlanView.Text(0, pcDocument), "T-1");
  EXPECT_EQ(sheet.PlanView.Text(1, pcAmount), "400.00");
  EXPECT_EQ(sheet.PlanView.Text(2, pcDocument), "合计（2张）");
  EXPECT_EQ(sheet.PlanView.Text(2, pcLines), "2");
  EXPECT_EQ(sheet.PlanView.Text(2, pcTax), "143.00");
  EXPECT_EQ(sheet.PlanView.Text(2, pcInclusive), "1243.00");
  EXPECT_EQ(sheet.totalExclusive, "1100.00");
  EXPECT_EQ(sheet.totalInclusive, "1243.00");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Random lists, planned under random limits and caps: every invoice fits, nothing is lost, and a
// goods line never parts from its discounts.
TEST(InvoicePlan, RandomListsKeepEveryRule) {
  // A xorshift generator with a fixed seed, so every run plans the same 60 lists and a failing
  // round can be repeated.
  uint64_t seed = 0x9E3779B97F4A7C15u;
  auto next = [&seed](int n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    // next(n) returns a value in [0, n).
    return static_cast<int>(seed % static_cast<uint64_t>(n));
  };
  const char* const rates[] = {"0.13", "0.09", "0.06", "0.03", "0.01"};
  for (int round = 0; round < 60; ++round) {
    std::vector<TPlanRow> rows;
    int64_t typed = 0;
    const int count = 1 + next(25);
    for (int i = 0; i < count; ++i) {
      TPlanRow row;
      row.name = "货" + std::to_string(i);
      row.rate = rates[next(5)];
      row.code = "1030112030000000000";
      // Up to 5000.00 per row, so many rows exceed a 1000.00 limit and must be split.
      const int cents = 1 + next(500000);
      // About two rows in three get a quantity from 1 to 30, half of them with a further .5.
      if (next(3) > 0) row.quantity = std::to_string(1 + next(30)) + (next(2) ? ".5" : "");
      row.amount = cents / 100.0;
      typed += cents;
      rows.push_back(row);
      if (next(4) == 0) {  // a discount of up to half the amount
        TPlanRow discount = row;
        discount.quantity.clear();
        // off lies from 1 to cents/2 + 1 cents, so the net amount of a goods line and its discount
        // never falls below zero.
        const int off = 1 + next(cents / 2 + 1);
        discount.amount = -off / 100.0;
        typed -= off;
        rows.push_back(discount);
      }
    }
    const bool inclusive = next(2) == 1;
    // One list in three has no cap; the others have a cap of 2 to 7 lines.
    const int maxLines = next(3) == 0 ? 0 : 2 + next(6);
    // Entry 0 is the 1000.00 limit and entry 1 is 10000.00, matching the bound checked below.
    const int limitEntry = next(2);
    const TInvoicePlan plan =
        BuildInvoicePlan(PlanSheet(rows, limitEntry, inclusive), {maxLines, "R"});
    ASSERT_FALSE(plan.report.HasErrors()) << plan.report.Text();
    int64_t list = 0;
    for (const TPlanInvoice& invoice : plan.invoices) {
      EXPECT_LE(invoice.Amount(), limitEntry == 0 ? 100000 : 1000000) << round;
      if (maxLines > 0) {
        EXPECT_LE(invoice.lines.size(), static_cast<size_t>(maxLines)) << round;
      }
      ASSERT_FALSE(invoice.lines.empty());
      EXPECT_FALSE(invoice.lines.front().discount) << round;
      for (size_t k = 0; k < invoice.lines.size(); ++k) {
        const TPlanLine& line = invoice.lines[k];
        list += line.listAmount;
        if (!line.quantity.empty()) {  // the unit price times the quantity gives back Je
          // Unit price times quantity must give back Je within a cent, since the unit price text
          // is rounded.
          const double dj = std::stod(line.UnitPriceText()), sl = std::stod(line.quantity);
          EXPECT_LE(std::abs(dj * sl - line.amount / 100.0), 0.01 + 1e-9) << round;
        }
        if (line.discount) {
          // k - 1 is always valid here, because the first line of an invoice was just checked not
          // to be a discount.
          EXPECT_EQ(line.name, invoice.lines[k - 1].name) << round;
        }
        if (!inclusive) {
          EXPECT_EQ(line.amount, line.listAmount);
        }
      }
    }
    // Every typed cent, discounts included, must be found again across the planned invoices.
    EXPECT_EQ(list, typed) << round;
  }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// The invoicing client counts GBK bytes; the e-invoice workbook counts characters and checks its
// own lengths, so the plan for it leaves the byte checks out.
TEST(InvoicePlan, ByteChecksOnlyForTheInvoiceFile) {
  std::string name;
  // Sixty "货" take 120 GBK bytes, and the same text is also used as the buyer name.
  for (int i = 0; i < 60; ++i) name += "货";
  TInvoiceSheet sheet = PlanSheet({{name, "", "", 10}}, -1);
  sheet.buyerName = name;
  const std::string prefix = "前缀前缀前缀前缀前缀";  // 20 bytes before "-1"
  // The long goods name, the long buyer name and the 22-byte document number are the three values
  // over their byte limits here.
  EXPECT_EQ(BuildInvoicePlan(sheet, {0, prefix}).report.Count(TIssueLevel::Error), 3);
  EXPECT_TRUE(BuildInvoicePlan(sheet, {0, prefix, TPlanTarget::EInvoiceWorkbook}).report.Empty());
}

}  // namespace
}  // namespace vantrel
