/*
 * Tests EInvoiceRowsOf, which turns an invoice plan and the buyer's sheet into cell rows for the
 * template's invoice and line sheets and records problems in a check report, and
 * SplitTrailingNumber, which splits a phone or account number off the end of a text. PlanOf
 * numbers the invoices and Buyer supplies filled buyer fields. Cell reads a row back through the
 * template's header lookup, so assertions name headers rather than column numbers. Each case
 * starts from a valid plan and changes one thing, so the report holds only the issue under test.
 */
#include "invoicefile/EInvoiceRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "invoicefile/EInvoiceColumns.h"
#include "invoicefile/EInvoiceFixture.h"

namespace vantrel {
namespace {

using namespace einvoice;

// The function-local static loads the replica once, on first use, and every test that does not
// vary the template shares it.
const TEInvoiceTemplate& Replica() {
  static const TEInvoiceTemplate tpl = LoadEInvoiceTemplate(test::ReplicaPath());
  return tpl;
}

// The text of the column under `header` in a row; "" when the row has no such cell.
std::string Cell(const TTemplateSheet& sheet, const TFilledRow& row, std::string_view header) {
  // A row holds only the cells it fills. So "" means either an empty text or no cell in that
  // column, and an expectation of "" accepts both.
  const int column = sheet.Column(header);
  for (const auto& c : row)
    if (c.col == column) return c.text;
  return "";
}

// Document numbers run "20261213-1", "20261213-2" in input order. The serial expectations and the
// line-count message depend on this. Each line vector is moved into its invoice.
TInvoicePlan PlanOf(std::vector<std::vector<TPlanLine>> invoices, bool taxInclusive = true) {
  TInvoicePlan plan;
  plan.taxInclusive = taxInclusive;
  int n = 0;
  for (auto& lines : invoices) {
    TPlanInvoice& invoice = plan.invoices.emplace_back();
    invoice.documentNumber = "20261213-" + std::to_string(++n);
    invoice.lines = std::move(lines);
  }
  return plan;
}

// Address and phone share one field, and so do bank and account. The first test expects each pair
// split at the last blank into two columns.
TInvoiceSheet Buyer() {
  TInvoiceSheet sheet;
  sheet.buyerName = "甲公司";
  sheet.buyerTaxId = "91110000123456789X";
  sheet.buyerAddressPhone = "北京市海淀区中关村大街1号 010-62345678";
  sheet.buyerBankAccount = "工商银行中关村支行 0200004509020123456";
  sheet.payee = "张三";
  sheet.reviewer = "李四";
  return sheet;
}

TEST(EInvoiceRows, InvoicesAndLinesGoUnderTheirHeaders) {
  // The same assertions run against the shuffled template, which proves that rows are placed by
  // header and not by fixed column positions.
  for (const char* name : {"einvoice-replica.xlsx", "einvoice-replica-shuffled.xlsx"}) {
    const TEInvoiceTemplate tpl = LoadEInvoiceTemplate(test::ReplicaPath(name));
    // A zero-rate line with no quantity that carries policy flags. It becomes the only line of the
    // second invoice.
    TPlanLine policy = test::GoodsLine(3, "图书", 1000, "0");
    policy.flags.policy = true;
    policy.flags.policyText = "免税";
    policy.quantity.clear();
    TInvoicePlan plan = PlanOf({{test::GoodsLine(2, "螺纹钢", 840000)}, {policy}});
    TInvoiceSheet sheet = Buyer();
    // A special invoice must produce the special-invoice type text in the invoice row, and it also
    // needs the buyer tax id that Buyer sets.
    sheet.specialInvoice = true;
    TCheckReport report;
    const TEInvoiceRows rows = EInvoiceRowsOf(plan, sheet, tpl, report);
    EXPECT_TRUE(report.Empty()) << report.Text();
    ASSERT_EQ(rows.invoices.size(), 2u);
    ASSERT_EQ(rows.lines.size(), 2u);

    // The second invoice is checked, so its serial must be the second document number and its
    // remark empty.
    const auto& head = rows.invoices[1];
    const std::vector<std::pair<std::string_view, std::string>> heads = {
        {kSerial, "20261213-2"},
        {kInvoiceType, "增值税专用发票"},
        {kTaxInclusive, "是"},
        {kBuyerName, "甲公司"},
        {kBuyerTaxId, "91110000123456789X"},
        {kBuyerAddress, "北京市海淀区中关村大街1号"},
        {kBuyerPhone, "010-62345678"},
        {kBuyerBank, "工商银行中关村支行"},
        {kBuyerAccount, "0200004509020123456"},
        {kRemark, ""},
        {kPayee, "张三"},
        {kReviewer, "李四"}};
    for (const auto& [header, text] : heads)
      EXPECT_EQ(Cell(tpl.invoices, head, header), text) << name << " " << header;

    // 840000 cents becomes "8400.00". Quantity, price and rate go out as the texts typed in the
    // plan.
    const std::vector<std::pair<std::string_view, std::string>> first = {
        {kSerial, "20261213-1"}, {kItemName, "螺纹钢"}, {kItemCode, "1090409000000000000"},
        {kModel, "规格2"},       {kUnit, "个"},         {kQuantity, "2"},
        {kPrice, "5.5"},         {kAmount, "8400.00"},  {kRate, "0.13"},
        {kDiscount, ""},         {kPolicy, "否"},       {kPolicyType, ""}};
    for (const auto& [header, text] : first)
      EXPECT_EQ(Cell(tpl.lines, rows.lines[0], header), text) << name << " " << header;
    // Without a quantity the unit price stays empty; the policy flags go to their columns.
    EXPECT_EQ(Cell(tpl.lines, rows.lines[1], kPrice), "");
    // A zero rate still goes out as its text "0" and is not treated as empty.
    EXPECT_EQ(Cell(tpl.lines, rows.lines[1], kRate), "0");
    EXPECT_EQ(Cell(tpl.lines, rows.lines[1], kPolicy), "是");
    EXPECT_EQ(Cell(tpl.lines, rows.lines[1], kPolicyType), "免税");
  }
}

// The list amount is 11300 cents both ways, while amount is set to differ from it. The output
// always shows 113.00 and the typed price, so only the tax-inclusive flag follows the plan's
// terms.
TEST(EInvoiceRows, AmountsFollowTheListsTermsBothWays) {
  for (const bool inclusive : {true, false}) {
    TPlanLine line = test::GoodsLine(2, "货物", 11300);
    line.amount = inclusive ? 10000 : 11300;  // the tax-exclusive amount never goes out
    TCheckReport report;
    const TEInvoiceRows rows =
        EInvoiceRowsOf(PlanOf({{line}}, inclusive), Buyer(), Replica(), report);
    EXPECT_EQ(Cell(Replica().invoices, rows.invoices[0], kTaxInclusive), inclusive ? "是" : "否");
    EXPECT_EQ(Cell(Replica().lines, rows.lines[0], kAmount), "113.00");
    EXPECT_EQ(Cell(Replica().lines, rows.lines[0], kPrice), "5.5");
  }
}

// The two discounts follow goods line 甲 and fold into it: -10000 + -550 = -10550 cents appears as
// "105.50" in its discount column, and the amount stays "1000.00". Goods line 乙 keeps its own row
// with no discount, so four plan lines give two rows.
TEST(EInvoiceRows, DiscountLinesFoldIntoTheirGoodsLine) {
  TInvoicePlan plan =
      PlanOf({{test::GoodsLine(2, "甲", 100000), test::DiscountLine(3, "甲", -10000),
               test::DiscountLine(4, "甲", -550), test::GoodsLine(5, "乙", 500)}});
  TCheckReport report;
  const TEInvoiceRows rows = EInvoiceRowsOf(plan, Buyer(), Replica(), report);
  EXPECT_TRUE(report.Empty()) << report.Text();
  ASSERT_EQ(rows.lines.size(), 2u);
  EXPECT_EQ(Cell(Replica().lines, rows.lines[0], kAmount), "1000.00");
  EXPECT_EQ(Cell(Replica().lines, rows.lines[0], kDiscount), "105.50");
  EXPECT_EQ(Cell(Replica().lines, rows.lines[1], kItemName), "乙");
  EXPECT_EQ(Cell(Replica().lines, rows.lines[1], kDiscount), "");
}

// Each check with its place and message. Errors stop the export; the line-count warning does not.
TEST(EInvoiceRows, EveryCheckReportsItsPlaceAndSentence) {
  // Each case expects exactly one issue: its level, 0 for buyer or invoice fields or the line's
  // sheetRow 2 for line fields, a field name or a column letter as the place, and the message.
  struct TCase {
    const char* what;
    std::function<void(TInvoicePlan&, TInvoiceSheet&)> change;
    TCheckIssue issue;
  };
  const std::vector<TCase> cases = {
      {"special invoice without tax number",
       [](TInvoicePlan&, TInvoiceSheet& s) {
         s.specialInvoice = true;
         // A tax id made only of a blank counts as missing.
         s.buyerTaxId = " ";
       },
       {TIssueLevel::Error, 0, "购买方纳税人识别号",
        "开具增值税专用发票必须填写购买方纳税人识别号。"}},
      {"buyer name too long",
       [&](TInvoicePlan&, TInvoiceSheet& s) { s.buyerName = std::string(101, 'n'); },
       {TIssueLevel::Error, 0, "购买方名称", "【购买方名称】最多100个字符，现有101个字符。"}},
      {"characters, not bytes: 100 Chinese characters fit",
       [](TInvoicePlan& p, TInvoiceSheet&) {
         // 101 copies of 货 are 303 bytes in UTF-8. The message must count 101 characters, which
         // shows the 100 limit is measured in characters.
         std::string name;
         for (int i = 0; i < 101; ++i) name += "货";
         p.invoices[0].lines[0].name = name;
       },
       {TIssueLevel::Error, 2, "A", "【项目名称】最多100个字符，现有101个字符。"}},
      {"phone too long",
       [](TInvoicePlan&, TInvoiceSheet& s) {
         // The 51 digits after the last blank are split off as the phone. The phone's limit
         // applies, but the place named is the combined field.
         s.buyerAddressPhone = "某地 " + std::string(51, '1');
       },
       {TIssueLevel::Error, 0, "购买方地址、电话", "【购买方电话】最多50个字符，现有51个字符。"}},
      {"unit too long",
       [](TInvoicePlan& p, TInvoiceSheet&) { p.invoices[0].lines[0].unit = std::string(23, 'u'); },
       {TIssueLevel::Error, 2, "C", "【单位】最多22个字符，现有23个字符。"}},
      {"serial number too long",
       [](TInvoicePlan& p, TInvoiceSheet&) {
         // 21 characters against the 20-character limit of the serial.
         p.invoices[0].documentNumber = "123456789012345678901";
       },
       {TIssueLevel::Error, 0, "单据号", "【发票流水号】最多20个字符，现有21个字符。"}},
      {"too many decimals",
       [](TInvoicePlan& p, TInvoiceSheet&) {
         // Fourteen decimals, one more than the allowed thirteen.
         p.invoices[0].lines[0].quantity = "0.12345678901234";
       },
       {TIssueLevel::Error, 2, "D", "【数量】最多13位小数。"}},
      {"a quantity that is no plain number",
       [](TInvoicePlan& p, TInvoiceSheet&) { p.invoices[0].lines[0].typedPrice = "1E3"; },
       {TIssueLevel::Error, 2, "E", "【单价】“1E3”不是电子发票服务平台能导入的数字。"}},
      {"a policy type not in the template's list",
       [](TInvoicePlan& p, TInvoiceSheet&) {
         // The policy text is checked against the dropdown list read from the template's policy
         // type column.
         p.invoices[0].lines[0].flags.policy = true;
         p.invoices[0].lines[0].flags.policyText = "超税负3%即征即退";
       },
       {TIssueLevel::Error, 2, "L",
        "“超税负3%即征即退”不在导入模板【优惠政策类型】列的下拉列表中。"}},
      {"margin taxation",
       [](TInvoicePlan& p, TInvoiceSheet&) {
         // An invoice marked margin with a deduction is refused outright.
         p.invoices[0].margin = true;
         p.invoices[0].lines[0].flags.deduction = 5000;
       },
       {TIssueLevel::Error, 2, "M",
        "电子发票服务平台的批量开具不支持差额征税，请在平台上单独开具这张发票。"}},
      {"a control character",
       [](TInvoicePlan& p, TInvoiceSheet&) { p.invoices[0].lines[0].model = "A\x01"; },
       {TIssueLevel::Error, 2, "B",
        "【规格型号】含有电子发票服务平台不能导入的控制字符“U+0001”。"}},
  };
  // Each case starts from a fresh plan and sheet, so the changes never add up. The whole issue
  // vector is compared, so any extra issue fails the case.
  for (const auto& c : cases) {
    TInvoicePlan plan = PlanOf({{test::GoodsLine(2, "货物", 100)}});
    TInvoiceSheet sheet = Buyer();
    c.change(plan, sheet);
    TCheckReport report;
    EInvoiceRowsOf(plan, sheet, Replica(), report);
    EXPECT_EQ(report.Issues(), std::vector<TCheckIssue>{c.issue}) << c.what << "\n"
                                                                  << report.Text();
  }
}

// The boundaries are 2000 silent, 2001 and 5000 warnings, and 5001 an error.
TEST(EInvoiceRows, LineCountsWarnOver2000AndStopOver5000) {
  for (const auto& [count, level] : {std::pair{2000, std::optional<TIssueLevel>()},
                                     {2001, TIssueLevel::Warning},
                                     {5000, TIssueLevel::Warning},
                                     {5001, TIssueLevel::Error}}) {
    // Count copies of one goods line plus one discount line. The message must report count and not
    // count + 1, because the discount folds into a goods row.
    std::vector<TPlanLine> lines(static_cast<size_t>(count), test::GoodsLine(2, "货物", 100));
    // Discount lines are no detail rows of their own.
    lines.push_back(test::DiscountLine(3, "货物", -10));
    TCheckReport report;
    EInvoiceRowsOf(PlanOf({lines}), Buyer(), Replica(), report);
    if (!level) {
      EXPECT_TRUE(report.Empty()) << report.Text();
      continue;
    }
    ASSERT_EQ(report.Issues().size(), 1u) << count;
    EXPECT_EQ(report.Issues()[0].level, *level);
    // rfind(prefix, 0) == 0 tests that the message starts with the prefix.
    EXPECT_EQ(report.Issues()[0].text.rfind(
                  "单据号“20261213-1”的发票有" + std::to_string(count) + "行明细，", 0),
              0u)
        << report.Text();
  }
}

// Blanks include U+3000 and outer blanks are trimmed. The trailing token must be a number,
// parentheses and hyphens allowed, with enough digits for the given minimum: "8888" fails at 7,
// and a text that is only a number is not split.
TEST(SplitTrailingNumber, ANumberAfterTheLastBlankIsSplitOff) {
  struct TCase {
    const char* text;
    size_t digits;
    const char* rest;
    const char* number;
  };
  const std::vector<TCase> cases = {
      {"北京市海淀区1号 010-62345678", 7, "北京市海淀区1号", "010-62345678"},
      {" 上海市 浦东新区  13800138000 ", 7, "上海市 浦东新区", "13800138000"},
      {"广州市天河区\u3000(020)12345678", 7, "广州市天河区", "(020)12345678"},
      {"工商银行 6222000011112222", 6, "工商银行", "6222000011112222"},
      {"北京市海淀区1号", 7, "北京市海淀区1号", ""},  // no blank
      {"13800138000", 7, "13800138000", ""},          // a number alone is no split
      {"某街道 88号", 7, "某街道 88号", ""},          // not a number
      {"某街道 8888", 7, "某街道 8888", ""},          // too few digits for a telephone
      {"", 7, "", ""},
  };
  for (const auto& c : cases) {
    const TTextAndNumber split = SplitTrailingNumber(c.text, c.digits);
    EXPECT_EQ(split.text, c.rest) << c.text;
    EXPECT_EQ(split.number, c.number) << c.text;
  }
}

}  // namespace
}  // namespace vantrel
