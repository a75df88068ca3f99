#include <gtest/gtest.h>

#include "cli/CliDialogs.h"

namespace vantrel::cli {
namespace {

// The command-line tool answers a question by what it asks, whatever its wording: a reworded
// question keeps its answer, and a question without an answer from the flags gets Yes.
TEST(CliDialogs, AnswerQuestionsByIdentityNotByWording) {
  TCliDialogs dialogs;
  dialogs.answers[TQuestion::AmountsIncludeTax] = false;
  struct TCase {
    TQuestion question;
    std::string text;
    bool answer;
  };
  const TCase cases[] = {
      {TQuestion::AmountsIncludeTax, "请问这开票清单中的金额是【含税价】吗？", false},
      {TQuestion::AmountsIncludeTax, "Do the amounts include tax?", false},
      {TQuestion::AmountsIncludeTax, "", false},
      {TQuestion::AssignCodes, "请问这开票清单中的金额是【含税价】吗？", true},
      {TQuestion::SaveCustomGoods, "将表中的这些商品名单保存到自定义商品库？", true},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const bool answer = dialogs.Confirm(c.question, c.text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, c.answer) << QuestionName(c.question) << ": " << c.text;
    // Every question is printed, whatever the answer.
    EXPECT_EQ(printed, "[confirm] " + c.text + "\n");
  }
}

TEST(CliDialogs, QuestionsPrintOnOneLine) {
  TCliDialogs dialogs;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(dialogs.Confirm(TQuestion::ExcelVersion, "a\r\n\tb"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[confirm] a\\r\\n\\tb\n");
}

}  // namespace
}  // namespace vantrel::cli
