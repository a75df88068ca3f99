/*
 * Reads the four flag cells J to M of one sales-list line into TLineFlags and reports each problem
 * under its column letter. Each cell has its own reader, which gets the trimmed text and falls
 * back to a neutral value (false, "" or 0) after reporting bad text. ReadLineFlags runs the four
 * readers in column order. It then checks the rules between the flags only when none of the
 * readers added an issue. Those rules tie the zero-rate mark to the rate and to the policy flag,
 * and tie the policy flag to the policy text.
 */
#include "invoice/LineFlags.h"

#include <algorithm>

#include "base/TrimText.h"

namespace vantrel {
namespace {

// The zero-rate marks by number and by word.
constexpr std::string_view kZeroRateWords[] = {"出口退税", "免税", "不征税", "普通零税率"};

// Wraps the offending text in Chinese quotation marks so the error messages can show it.
std::string Quoted(std::string_view text) {
  return "“" + std::string(text) + "”";
}

// 是, Y, y and 1 set the flag; a blank cell, 否, N, n and 0 clear it. Any other text is reported
// against column J and reads as not set.
bool ReadPolicy(std::string_view text, int sheetRow, TCheckReport& report) {
  if (text == "是" || text == "Y" || text == "y" || text == "1") return true;
  if (text.empty() || text == "否" || text == "N" || text == "n" || text == "0") return false;
  report.Error(sheetRow, "J",
               "是否使用优惠政策应填“是”或“否”（也可填Y、N或1、0），不能是" + Quoted(text));
  return false;
}

std::string ReadZeroRateMark(std::string_view text, int sheetRow, TCheckReport& report) {
  if (text.empty()) return "";
  // A single digit from 0 to 3 is kept as typed. A longer text such as "03" goes on to the word
  // table and, unless it is a word there, is an error.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return std::string(text);
  for (size_t i = 0; i < std::size(kZeroRateWords); ++i)
    if (text == kZeroRateWords[i]) return std::to_string(i);
  report.Error(
      sheetRow, "K",
      "零税率标识应为空或0、1、2、3（出口退税、免税、不征税、普通零税率），不能是" + Quoted(text));
  return "";
}

// Only an exact match of a PolicyTexts entry is kept; any variant of a listed text, such as an
// added inner space, is reported against column L.
std::string ReadPolicyText(std::string_view text, int sheetRow, TCheckReport& report) {
  if (text.empty()) return "";
  const auto& texts = PolicyTexts();
  if (std::find(texts.begin(), texts.end(), text) != texts.end()) return std::string(text);
  report.Error(sheetRow, "L", "优惠政策说明" + Quoted(text) + "不是规定的优惠政策名称");
  return "";
}

// A blank cell is 0, meaning no margin taxation. Text that ParseCents rejects, and any negative
// amount, is reported against column M and also gives 0; "12.5" gives 1250 cents.
int64_t ReadDeduction(std::string_view text, int sheetRow, TCheckReport& report) {
  if (text.empty()) return 0;
  const std::optional<int64_t> cents = ParseCents(text);
  if (!cents) {
    report.Error(sheetRow, "M", "差额税计算扣除额应该是数字，不能是" + Quoted(text));
    return 0;
  }
  if (*cents < 0) {
    report.Error(sheetRow, "M", "差额税计算扣除额不能是负数");
    return 0;
  }
  return *cents;
}

}  // namespace

const std::vector<std::string_view>& PolicyTexts() {
  // A function-local static, built once on the first call; the returned views point at string
  // literals, so they stay valid for the whole run.
  static const std::vector<std::string_view> texts = {"免税",
                                                      "不征税",
                                                      "先征后退",
                                                      "100%先征后退",
                                                      "50%先征后退",
                                                      "即征即退30%",
                                                      "即征即退50%",
                                                      "即征即退70%",
                                                      "即征即退100%",
                                                      "按3%简易征收",
                                                      "按5%简易征收",
                                                      "按5%简易征收减按1.5%计征",
                                                      "简易征收",
                                                      "稀土产品",
                                                      "超税负3%即征即退",
                                                      "超税负6%即征即退",
                                                      "超税负8%即征即退",
                                                      "超税负12%即征即退"};
  return texts;
}

TLineFlags ReadLineFlags(const TFlagTexts& texts, TRate rate, int sheetRow, TCheckReport& report) {
  TLineFlags flags;
  // The issue count before reading; comparing it with the count after the four readers tells
  // whether any of them failed.
  const size_t before = report.Issues().size();
  flags.policy = ReadPolicy(TrimView(texts.policy), sheetRow, report);
  flags.zeroRateMark = ReadZeroRateMark(TrimView(texts.zeroRate), sheetRow, report);
  flags.policyText = ReadPolicyText(TrimView(texts.policyText), sheetRow, report);
  flags.deduction = ReadDeduction(TrimView(texts.deduction), sheetRow, report);
  // The rules between the flags only make sense once each flag could be read.
  if (report.Issues().size() != before) return flags;

  const std::string& mark = flags.zeroRateMark;
  // The mark and the rate must agree both ways: a non-zero rate forbids a mark, and a zero rate
  // requires one.
  if (!mark.empty() && !rate.IsZero()) report.Error(sheetRow, "K", "税率不是0，不能填写零税率标识");
  if (mark.empty() && rate.IsZero())
    report.Error(sheetRow, "K",
                 "税率为0时必须填写零税率标识（0出口退税、1免税、2不征税、3普通零税率）");
  // Marks 0 to 2 require the policy flag and mark 3 forbids it. For example, mark "1" with J blank
  // gives an error on J.
  if ((mark == "0" || mark == "1" || mark == "2") && !flags.policy)
    report.Error(sheetRow, "J", "零税率标识为" + mark + "时，是否使用优惠政策应为“是”");
  if (mark == "3" && flags.policy)
    report.Error(sheetRow, "J", "零税率标识为3（普通零税率）时，是否使用优惠政策应为“否”");
  // The policy flag and the policy text must come together; each missing side is reported on L.
  // Several of these rules can fire for one line.
  if (flags.policy && flags.policyText.empty())
    report.Error(sheetRow, "L", "使用优惠政策时必须填写优惠政策说明");
  if (!flags.policy && !flags.policyText.empty())
    report.Error(sheetRow, "L", "不使用优惠政策时不能填写优惠政策说明");
  // The flags are returned even after errors, so callers must look at the report before trusting
  // them.
  return flags;
}

}  // namespace vantrel
