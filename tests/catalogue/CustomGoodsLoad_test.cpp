// Loading custom goods when things are not as they should be: another process staging its own
// file at the same time, records without a name, classification codes that are cut short or
// unknown.

#include <gtest/gtest.h>

#include "catalogue/CatalogueDb.h"
#include "catalogue/CustomGoodsImport.h"
#include "invoice/ScriptedDialogs.h"
#include "support/Catalogue.h"

namespace vantrel {
namespace {

using test::CatalogueRows;
using test::CustomGoodsText;

// A record with a tax rate and the classification code `code` in field 12.
std::string Record(const std::string& bm, const std::string& name, const std::string& code) {
  return bm + "~~" + name + "~~~~~~0.13~~~~~~~~~~~~~~" + code;
}

class CustomGoodsLoadTest : public ::testing::Test {
 protected:
  test::TTempDir dir;
  std::string catalogue = test::MakeCatalogue(dir);
  TScriptedDialogs dialogs;

  std::string File(const std::vector<std::string>& records, const std::string& name = "g.txt") {
    return dir.Write(name, CustomGoodsText(records));
  }
};

TEST_F(CustomGoodsLoadTest, AnotherConnectionsStagingNeverChangesWhatIsSaved) {
  // Two windows (or a window and a command-line run) on one catalogue: B stages its file while
  // A's records are on screen; A saves its own goods, then B saves its own.
  TScriptedDialogs otherDialogs;
  TCustomGoodsImport a(catalogue, dialogs), b(catalogue, otherDialogs);
  ASSERT_TRUE(a.LoadCustomGoods(File({"1~~甲~~~~~~0.13"}, "a.txt")));
  ASSERT_TRUE(b.LoadCustomGoods(File({"2~~乙~~~~~~0.06", "3~~丙~~~~~~0.06"}, "b.txt")));
  dialogs.confirmAnswers = {true};
  ASSERT_TRUE(a.SaveToCatalogue());
  TCatalogueDb db(catalogue);
  EXPECT_EQ(CatalogueRows(db), std::vector<std::string>{"1|甲|0.13|NULL"});
  otherDialogs.confirmAnswers = {true};
  ASSERT_TRUE(b.SaveToCatalogue());
  EXPECT_EQ(CatalogueRows(db),
            (std::vector<std::string>{"1|甲|0.13|NULL", "2|乙|0.06|NULL", "3|丙|0.06|NULL"}));
  // The staging table in the file is left alone.
  EXPECT_TRUE(db.Query("select * from ls_qyspbm").rows.empty());
}

TEST_F(CustomGoodsLoadTest, RecordsWithoutANameAreSkippedAndCounted) {
  // Lines 5, 6 and 8 have no name: no field for it, blanks only, an empty field.
  const std::string path =
      File({"1~~甲~~~~~~0.13", "2", "3~~ \t ~~~~~~0.13", "4~~乙~~~~~~0.13", "5~~~~~~~~0.13"});
  for (int load = 0; load < 2; ++load) {
    dialogs.calls.clear();
    TCustomGoodsImport goods(catalogue, dialogs);
    ASSERT_TRUE(goods.LoadCustomGoods(path));
    EXPECT_EQ(goods.Records().size(), 2u);
    goods.replaceSameName = false;
    dialogs.confirmAnswers = {true};
    ASSERT_TRUE(goods.SaveToCatalogue());
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{
                  "warning: 自定义商品文件第5、6、8行共3条商品没有【商品名称】，已跳过，未导入。",
                  "confirm: 将表中的这些商品名单保存到自定义商品库？", "plain: 保存成功!"}));
  }
  // Loading twice adds no second copy of anything.
  TCatalogueDb db(catalogue);
  EXPECT_EQ(CatalogueRows(db), (std::vector<std::string>{"1|甲|0.13|NULL", "4|乙|0.13|NULL"}));
}

TEST_F(CustomGoodsLoadTest, DoubtfulCodesAreListedInAQuestion) {
  // Lines 4 to 6 are fine (a known code, an empty code, no code field); lines 7 to 11 are not.
  const std::string path =
      File({Record("1", "甲", "1080207050000000000"), Record("2", "乙", ""), "3~~丙~~~~~~0.13",
            Record("4", "丁", "10802070"), Record("5", "戊", "1090409000000000001"),
            Record("6", "己", "108020705000000000X"), Record("7", "庚", "10802070500000000000"),
            Record("8", "辛", " 1080207050000000000")});
  const std::string question =
      "confirm: 以下商品的【税收分类编码】不是19位数字，或不在税收分类编码表中：\r\n"
      "第7行“丁”：10802070\r\n"
      "第8行“戊”：1090409000000000001\r\n"
      "第9行“己”：108020705000000000X\r\n"
      "第10行“庚”：10802070500000000000\r\n"
      "第11行“辛”： 1080207050000000000\r\n"
      "\r\n"
      "是否继续导入？";

  // No: the load ends as if the file had not been chosen.
  TCustomGoodsImport refused(catalogue, dialogs);
  dialogs.confirmAnswers = {false};
  EXPECT_FALSE(refused.LoadCustomGoods(path));
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{question});
  EXPECT_EQ(dialogs.Questions(), std::vector<TQuestion>{TQuestion::SaveGoodsWithCodeProblems});

  // Yes: every record is listed and can be saved as it stands.
  dialogs.calls.clear();
  TCustomGoodsImport accepted(catalogue, dialogs);
  dialogs.confirmAnswers = {true, true};
  ASSERT_TRUE(accepted.LoadCustomGoods(path));
  EXPECT_EQ(accepted.Records().size(), 8u);
  ASSERT_TRUE(accepted.SaveToCatalogue());
  EXPECT_EQ(dialogs.Messages().front(), question);
  TCatalogueDb db(catalogue);
  EXPECT_EQ(CatalogueRows(db).at(3), "4|丁|0.13|10802070");
}

TEST_F(CustomGoodsLoadTest, LongListsShowTheFirstTenAndTheCount) {
  std::vector<std::string> records;
  for (int i = 0; i < 12; ++i) records.push_back(std::to_string(i) + "~~");  // lines 4 to 15
  for (int i = 0; i < 12; ++i)
    records.push_back(Record(std::to_string(i), "名" + std::to_string(i), "1"));  // 16 to 27
  TCustomGoodsImport goods(catalogue, dialogs);
  dialogs.confirmAnswers = {false};
  EXPECT_FALSE(goods.LoadCustomGoods(File(records)));
  const auto messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(
      messages[0],
      "warning: 自定义商品文件第4、5、6、7、8、9、10、11、12、13行等12条商品没有【商品名称】，"
      "已跳过，未导入。");
  EXPECT_NE(messages[1].find("\r\n第25行“名9”：1\r\n等12条\r\n\r\n是否继续导入？"),
            std::string::npos)
      << messages[1];
  EXPECT_EQ(messages[1].find("第26行"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
