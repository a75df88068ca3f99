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

}  // namespace
}  // namespace vantrel
