/*
 * Tests the checks run on invoice sheets before an invoice file is written. These cover the
 * preferential-policy and zero-rate flags, GBK byte lengths, buyer tax numbers, classification
 * codes and rates, and the combined report of a whole sheet. Each check adds issues to a
 * TCheckReport, naming the row and column letter given to it. Lines turns that report into sorted
 * strings, so each case compares one list of expected texts.
 */
#include "invoice/InvoiceChecks.h"

#include <gtest/gtest.h>

#include "invoice/ClassificationTable.h"
#include "invoice/InvoicePlan.h"
#include "invoice/LineFlags.h"
#include "support/PlanSheet.h"

namespace vantrel {
namespace {

using test::PlanSheet;
using test::TPlanRow;

// The issues as "level place text", sorted.
std::vector<std::string> Lines(const TCheckReport& report) {
  // Sorted puts errors before warnings before notes; the tests rely on that order when they
  // compare whole lists.
  std::vector<std::string> out;
  for (const TCheckIssue& i : report.Sorted())
    out.push_back(std::string(IssueLevelTag(i.level)) + " " + i.Place() + " " + i.text);
  return out;
}

using TLines = std::vector<std::string>;

// Each case gives the texts of columns J, K, L and M with a rate; none of these forms may add an
// issue.
TEST(LineFlags, ReadsTheAcceptedForms) {
  struct TCase {
    TFlagTexts texts;
    const char* rate;
    TLineFlags flags;
  } const cases[] = {
      {{"", "", "", ""}, "0.13", {false, "", "", 0}},
      {{"否", "", "", "0"}, "0.13", {false, "", "", 0}},
      {{"N", "", "", ""}, "0.13", {false, "", "", 0}},
      {{"是", "1", "免税", ""}, "0", {true, "1", "免税", 0}},
      {{"Y", "免税", "免税", ""}, "0", {true, "1", "免税", 0}},
      {{"1", "出口退税", "免税", ""}, "0", {true, "0", "免税", 0}},
      {{"是", "不征税", "不征税", ""}, "0", {true, "2", "不征税", 0}},
      {{"0", "普通零税率", "", ""}, "0", {false, "3", "", 0}},
      {{"是", "", "按5%简易征收减按1.5%计征", ""},
       "0.015",
       {true, "", "按5%简易征收减按1.5%计征", 0}},
      {{"是", "", "超税负12%即征即退", ""}, "0.13", {true, "", "超税负12%即征即退", 0}},
      {{"", "", "", "1234.5"}, "0.06", {false, "", "", 123450}},
  };
  // Row 7 is passed to every call, so any issue would name 第7行.
  for (const TCase& c : cases) {
    TCheckReport report;
    // The deduction "1234.5" comes back as 123450, a count of hundredths; 否, N and 0 all mean no
    // policy, and a zero-rate text such as 免税 maps to its digit code.
    const TLineFlags flags = ReadLineFlags(c.texts, *ParseRate(c.rate), 7, report);
    EXPECT_EQ(flags, c.flags) << c.texts.policy << c.texts.zeroRate << c.texts.policyText;
    EXPECT_EQ(Lines(report), TLines{}) << c.texts.policy << c.texts.zeroRate;
  }
}

// Each case breaks exactly one rule and expects exactly one issue, placed in the column the rule
// points to.
TEST(LineFlags, RulesBetweenTheFlags) {
  struct TCase {
    TFlagTexts texts;
    const char* rate;
    TLines issues;
  } const cases[] = {
      {{"也许", "", "", ""},
       "0.13",
       {"error 第7行J列 是否使用优惠政策应填“是”或“否”（也可填Y、N或1、0），不能是“也许”"}},
      {{"", "4", "", ""},
       "0",
       {"error 第7行K列 "
        "零税率标识应为空或0、1、2、3（出口退税、免税、不征税、普通零税率），不能是“4”"}},
      {{"是", "", "打折", ""}, "0.13", {"error 第7行L列 优惠政策说明“打折”不是规定的优惠政策名称"}},
      {{"", "", "", "abc"}, "0.13", {"error 第7行M列 差额税计算扣除额应该是数字，不能是“abc”"}},
      {{"", "3", "", ""}, "0.13", {"error 第7行K列 税率不是0，不能填写零税率标识"}},
      {{"", "", "", ""},
       "0",
       {"error 第7行K列 税率为0时必须填写零税率标识（0出口退税、1免税、2不征税、3普通零税率）"}},
      {{"否", "1", "", ""}, "0", {"error 第7行J列 零税率标识为1时，是否使用优惠政策应为“是”"}},
      {{"是", "3", "免税", ""},
       "0",
       {"error 第7行J列 零税率标识为3（普通零税率）时，是否使用优惠政策应为“否”"}},
      {{"是", "", "", ""}, "0.03", {"error 第7行L列 使用优惠政策时必须填写优惠政策说明"}},
      {{"否", "", "简易征收", ""}, "0.03", {"error 第7行L列 不使用优惠政策时不能填写优惠政策说明"}},
  };
  for (const TCase& c : cases) {
    TCheckReport report;
    ReadLineFlags(c.texts, *ParseRate(c.rate), 7, report);
    EXPECT_EQ(Lines(report), c.issues) << c.texts.policy << c.texts.zeroRate << c.texts.policyText;
  }
}

// Lengths in GBK bytes: a Chinese character counts two, ASCII one.
TEST(InvoiceChecks, GbkByteLengths) {
  // Each 货 takes three bytes in UTF-8 but two in GBK, so fifty of them are exactly 100 GBK bytes.
  const std::string fifty = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "货";
    return s;
  }();
  TCheckReport report;
  CheckGbkText(fifty, 100, 3, "A", "商品名称", report);
  // 3 × 49 UTF-8 bytes are 49 characters, or 98 GBK bytes, plus "ab" makes 100, still within the
  // limit.
  CheckGbkText("ab" + fifty.substr(0, 3 * 49), 100, 3, "A", "商品名称", report);
  EXPECT_TRUE(report.Empty());
  // One ASCII byte more makes 101 bytes and one error; the control character and the emoji each
  // give their own error.
  CheckGbkText(fifty + "a", 100, 3, "A", "商品名称", report);
  CheckGbkText("型号\x01", 40, 4, "B", "规格型号", report);
  CheckGbkText("😀5", 40, 5, "B", "规格型号", report);
  EXPECT_EQ(Lines(report),
            (TLines{"error 第3行A列 商品名称最多100个字节（一个汉字占2个字节），现有101个字节",
                    "error 第4行B列 规格型号含有开票文件不能表示的控制字符“U+0001”",
                    "error 第5行B列 规格型号含有GBK编码不能表示的字符“😀”"}));
}

// Empty is accepted, as are 15, 17, 18 and 20 characters of digits and capital letters.
TEST(InvoiceChecks, BuyerTaxNumber) {
  for (const char* good :
       {"", "123456789012345", "91110108MA01ABCDE1", "12345678901234567", "12345678901234567890"}) {
    TInvoiceSheet sheet;
    sheet.buyerTaxId = good;
    TCheckReport report;
    CheckHeaderFields(sheet, true, report);
    EXPECT_TRUE(report.Empty()) << good;
  }
  // 16 and 19 characters, lower-case letters and a space are each rejected with the same message.
  for (const char* bad :
       {"1234567890123456", "91110108ma01abcde1", "91110108MA01ABCD 1", "1234567890123456789"}) {
    TInvoiceSheet sheet;
    sheet.buyerTaxId = bad;
    TCheckReport report;
    CheckHeaderFields(sheet, true, report);
    EXPECT_EQ(Lines(report), TLines{std::string("error 购货单位纳税人识别号 纳税人识别号“") + bad +
                                    "”应为15、17、18或20位大写字母和数字"});
  }
}

// CheckCode trims the code and pads it with zeros to 19 digits, so "103011203" becomes
// "1030112030000000000"; a code that is too long or not numeric is returned unchanged.
TEST(InvoiceChecks, CodesAndRates) {
  struct TCase {
    const char* code;
    const char* rate;
    bool policyRate;
    std::string full;
    TLines issues;
  } const cases[] = {
      {"103011203", "0.13", false, "1030112030000000000", {}},
      {" 1010101010000000000 ", "0.09", false, "1010101010000000000", {}},
      {"1010101010000000000",
       "0.13",
       false,
       "1010101010000000000",
       {"warning 第9行G列 税率0.13与税收分类编码1010101010000000000（谷物）规定的税率9%不同"}},
      {"1010101010000000000", "0.03", true, "1010101010000000000", {}},
      {"", "0.13", false, "", {"error 第9行H列 未填写税收分类编码"}},
      {"10101010100000000001",
       "0.13",
       false,
       "10101010100000000001",
       {"error 第9行H列 "
        "税收分类编码“10101010100000000001”应为不超过19位的数字（不足19位的末尾补0）"}},
      {"10301-12",
       "0.13",
       false,
       "10301-12",
       {"error 第9行H列 税收分类编码“10301-12”应为不超过19位的数字（不足19位的末尾补0）"}},
      {"1010101",
       "0.09",
       false,
       "1010101000000000000",
       {"error 第9行H列 "
        "税收分类编码1010101000000000000（谷物）是汇总项，不能用于开票，请选用其下级编码"}},
      {"9999999",
       "0.13",
       false,
       "9999999000000000000",
       {"error 第9行H列 税收分类编码9999999000000000000不在税收分类编码表中"}},
      {"10701010199",
       "0.13",
       false,
       "1070101019900000000",
       {"warning 第9行H列 税收分类编码1070101019900000000已停用"}},
  };
  // Row 9 is passed, so issues name 第9行; code problems sit in column H, and a rate mismatch in
  // column G.
  for (const TCase& c : cases) {
    TCheckReport report;
    EXPECT_EQ(CheckCode(c.code, *ParseRate(c.rate), c.policyRate, 9, report), c.full) << c.code;
    EXPECT_EQ(Lines(report), c.issues) << c.code;
  }
  for (const char* rate : {"0", "0.01", "0.015", "0.03", "0.05", "0.06", "0.09", "0.1", "0.11",
                           "0.13", "0.16", "0.17"}) {
    TCheckReport report;
    EXPECT_TRUE(CheckRate(rate, 2, report));
    EXPECT_TRUE(report.Empty()) << rate;
  }
  TCheckReport report;
  // 0.12 is a number but not a listed rate: it is accepted with an issue, while "13%" is rejected,
  // and together they add 2 issues.
  EXPECT_TRUE(CheckRate("0.12", 2, report));
  EXPECT_FALSE(CheckRate("13%", 3, report));
  EXPECT_EQ(Lines(report).size(), 2u);
  const auto grain = FindClassificationCode("1010101010000000000");
  ASSERT_TRUE(grain);
  EXPECT_EQ(grain->shortName, "谷物");
  EXPECT_FALSE(grain->summary);
}

// One report for the whole sheet: errors first, then warnings, then notes, by row.
TEST(InvoiceChecks, TheReportOfASheet) {
  TInvoiceSheet sheet = PlanSheet(
      {
          {"甲", "2", "10", 25},                             // price × quantity is 20, not 25
          {"乙", "", "", 1234, "0.13"},                      // no exact tax-exclusive amount
          {"丙", "x", "", 10, "0.13", "1010101"},            // quantity no number, summary code
          {"丁", "", "", -5},                                // a negative line on its own
          {"丁", "", "", 10, "0.13", "", "", "", "", "20"},  // no code, deduction over amount
      },
      -1, true);
  sheet.buyerName = "买方";
  const TInvoicePlan plan = BuildInvoicePlan(sheet, {0, "P"});
  // Errors come first in row order; within row 4 the code error precedes the quantity error. Then
  // come the warning and the note: 1092.03 + 141.96 = 1233.99, which is 0.01 short of 1234.00.
  EXPECT_EQ(
      Lines(plan.report),
      (TLines{"error 第4行H列 税收分类编码1010101000000000000（谷物）是汇总项，不能用于开票，"
              "请选用其下级编码",
              "error 第4行D列 数量“x”应该是数字",
              "error 第5行F列 金额为负数的行应紧跟在同名的商品行之后（折扣行），发票中不能单独"
              "开具负数行",
              "error 第6行H列 未填写税收分类编码",
              "error 第6行M列 差额税计算扣除额20.00不能大于含税金额10.00",
              "warning 第2行E列 单价×数量为20.00，与金额25.00相差超过0.01元",
              "note 第3行F列 含税金额1234.00无法由不含税金额加税额恰好得到：不含税金额取"
              "1092.03，税额141.96，价税合计1233.99，相差0.01元"}));
}

}  // namespace
}  // namespace vantrel
