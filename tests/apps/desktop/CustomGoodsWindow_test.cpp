// The custom-goods window: its layout, the list of records, and saving or cancelling.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "base/TextCodec.h"
#include "catalogue/CatalogueDb.h"
#include "desktop/CustomGoodsWindow.h"
#include "invoice/ScriptedDialogs.h"
#include "support/Catalogue.h"
#include "support/TempDir.h"

namespace vantrel::test {
namespace {

// Each test gets its own temporary folder with a fresh catalogue in it, and a dialogs object that
// records every call and answers confirmations from confirmAnswers.
class FormShangpinTest : public ::testing::Test {
 protected:
  // dir is declared before catalogue, so it is built first and MakeCatalogue can already write
  // into it.
  FormShangpinTest() : catalogue(MakeCatalogue(dir)) {}

  std::string Goods(const std::string& records) {
    return dir.Write("goods.txt",
                     Utf8ToGbk("{商品编码}\"~~\"\r\n\r\n// 格式\r\n// 说明\r\n" + records).bytes);
  }
  // The catalogue's goods as "MC=SSFLBM" in name order.
  std::vector<std::string> CatalogueGoods() {
    // A new TCatalogueDb on the same file reads back what the window has saved.
    TCatalogueDb db(catalogue);
    const TQueryResult rows = db.Query("select MC, SSFLBM from qyspbm order by MC");
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.rows.size(); ++i)
      out.push_back(rows.Text(i, "MC") + "=" + rows.Text(i, "SSFLBM"));
    return out;
  }

  TTempDir dir;
  std::string catalogue;
  TScriptedDialogs dialogs;
};

TEST_F(FormShangpinTest, WindowListsTheRecordsWithItsCaptionsAndControls) {
  const std::string path = Goods(
      "0002~~电缆~~DL~~~~0.13~~YJV~~米~~18.5~~Y~~N~~N~~1090409000000000000~~N~~电线电缆~~~~~~32\r\n"
      "0001~~螺纹钢\r\n");
  TForm_shangpin window(path, catalogue, dialogs);
  ASSERT_TRUE(window.FileAccepted());
  EXPECT_EQ(window.windowTitle().toStdString(), "导入商品编码文件：" + path);
  EXPECT_EQ(window.size(), QSize(786, 440));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());

  auto* list = window.findChild<QTableView*>("Grid_SP");
  ASSERT_NE(list, nullptr);
  const QAbstractItemModel* model = list->model();
  const QStringList captions = {"自定义编码",
                                "商品名称",
                                "简码",
                                "商品税目",
                                "税率",
                                "规格型号",
                                "计量单位",
                                "单价",
                                "含税价标志",
                                "隐藏标志",
                                "中外合作油气田",
                                "税收分类编码",
                                "是否享受优惠政策",
                                "税收分类编码名称",
                                "优惠政策类型",
                                "零税率标识",
                                "编码版本号"};
  ASSERT_EQ(model->columnCount(), 17);
  for (int c = 0; c < 17; ++c) EXPECT_EQ(model->headerData(c, Qt::Horizontal), captions[c]);
  // File order first; a record with two fields leaves the other columns empty.
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->index(0, 1).data().toString(), "电缆");
  EXPECT_EQ(model->index(0, 13).data().toString(), "电线电缆");
  EXPECT_EQ(model->index(1, 1).data().toString(), "螺纹钢");
  // Column 4 is 税率, which the two-field record 0001~~螺纹钢 never reaches.
  EXPECT_EQ(model->index(1, 4).data().toString(), "");
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  // A click on a header sorts by that column.
  list->sortByColumn(0, Qt::AscendingOrder);
  // Sorting column 0 ascending puts 0001 before 0002, so 螺纹钢 moves to the top.
  EXPECT_EQ(model->index(0, 1).data().toString(), "螺纹钢");

  auto* check = window.findChild<QCheckBox*>("CheckBox_SP");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), "覆盖相同名称的商品");
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(check->font().bold());
  EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(check->toolTip(), "如有相同名称的商品，则覆盖并更新为最新的编码。");
  auto* save = window.findChild<QPushButton*>("Btn_Save");
  auto* cancel = window.findChild<QPushButton*>("Btn_cancel");
  ASSERT_TRUE(save && cancel);
  EXPECT_EQ(save->text(), "保存商品");
  EXPECT_EQ(save->toolTip(), "保存自定义商品，以备自动赋码。");
  EXPECT_EQ(cancel->text(), "取消");
  EXPECT_EQ(cancel->toolTip(), "取消并退出");
  // Loading this file and building the window neither asks nor tells anything; the record without
  // a code raises no question either.
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FormShangpinTest, SavingAsksAndFollowsTheCheckBox) {
  {
    TCatalogueDb db(catalogue);
    // The block ends this TCatalogueDb before the window opens the file.
    AddGoods(db, {{"BM", "9"}, {"MC", "电缆"}, {"SSFLBM", "old"}, {"SL", "0.13"}});
  }
  // 电缆 repeats the name already stored with code old; 钢管 has no code at all.
  const std::string path =
      Goods("0002~~电缆~~~~~~0.13~~~~~~~~~~~~~~1090409000000000000\r\n0003~~钢管~~~~~~0.13\r\n");

  // No: nothing saved, the window stays open.
  TForm_shangpin first(path, catalogue, dialogs);
  first.show();
  // No to the save question: the catalogue keeps only its seeded row.
  dialogs.confirmAnswers = {false};
  first.findChild<QPushButton*>("Btn_Save")->click();
  EXPECT_TRUE(first.isVisible());
  EXPECT_EQ(CatalogueGoods(), std::vector<std::string>{"电缆=old"});
  // Unchecked: the old row stays and the staged one of that name is not added.
  first.findChild<QCheckBox*>("CheckBox_SP")->setChecked(false);
  dialogs.confirmAnswers = {true};
  first.findChild<QPushButton*>("Btn_Save")->click();
  // A confirmed save accepts the dialog, which hides it.
  EXPECT_FALSE(first.isVisible());
  EXPECT_EQ(first.result(), QDialog::Accepted);
  EXPECT_EQ(CatalogueGoods(), (std::vector<std::string>{"电缆=old", "钢管="}));
  EXPECT_EQ(dialogs.Messages().back(), "plain: 保存成功!");

  // Checked: the row of the same name is replaced by the new code.
  TForm_shangpin second(path, catalogue, dialogs);
  dialogs.confirmAnswers = {true};
  // Btn_SaveClick is called on a window never shown; the check box starts checked, so 电缆 takes the
  // file's code and 钢管 stays with an empty code.
  second.Btn_SaveClick();
  EXPECT_EQ(CatalogueGoods(), (std::vector<std::string>{"电缆=1090409000000000000", "钢管="}));
}

TEST_F(FormShangpinTest, CancelLeavesTheCatalogueAndAFailingSaveKeepsTheWindowOpen) {
  const std::string path = Goods("0003~~钢管~~~~~~0.13\r\n");
  TForm_shangpin window(path, catalogue, dialogs);
  window.show();
  window.findChild<QPushButton*>("Btn_cancel")->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_TRUE(CatalogueGoods().empty());

  // The catalogue disappears while the window is open: the database's error, no success.
  TForm_shangpin again(path, catalogue, dialogs);
  again.show();
  {
    TCatalogueDb db(catalogue);
    // Dropping qyspbm after the window opened makes the save itself fail.
    db.Execute("drop table qyspbm");
  }
  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  again.Btn_SaveClick();
  EXPECT_TRUE(again.isVisible());
  // Two calls: the save question, then the error whose text carries the table name from the
  // database.
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].kind, TDialogKind::Error);
  EXPECT_NE(dialogs.calls[1].text.find("qyspbm"), std::string::npos);
}

// Line 5 (the blank second line counts) has no name and is left out; line 6's code is cut short.
// Declining the question discards the window; going on lists the named records only.
TEST_F(FormShangpinTest, NamelessRecordsAndDoubtfulCodesAreToldBeforeTheWindowShows) {
  const std::string path =
      Goods("0001~~~~~~~~0.13\r\n0002~~电缆~~~~~~0.13~~~~~~~~~~~~~~10904090\r\n");
  // The warning comes first and the question second, both raised while the window is being built.
  const std::vector<std::string> told = {
      "warning: 自定义商品文件第5行共1条商品没有【商品名称】，已跳过，未导入。",
      "confirm: 以下商品的【税收分类编码】不是19位数字，或不在税收分类编码表中：\r\n"
      "第6行“电缆”：10904090\r\n\r\n是否继续导入？"};
  dialogs.confirmAnswers = {false};
  {
    TForm_shangpin declined(path, catalogue, dialogs);
    // Answering No leaves the file unaccepted; the block destroys the window without showing it.
    EXPECT_FALSE(declined.FileAccepted());
  }
  EXPECT_EQ(dialogs.Messages(), told);
  // The question is recorded by its id as well as by its text.
  EXPECT_EQ(dialogs.Questions(), std::vector<TQuestion>{TQuestion::SaveGoodsWithCodeProblems});

  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  TForm_shangpin window(path, catalogue, dialogs);
  ASSERT_TRUE(window.FileAccepted());
  // Answering Yes repeats exactly the same two messages.
  EXPECT_EQ(dialogs.Messages(), told);
  const QAbstractItemModel* model = window.findChild<QTableView*>("Grid_SP")->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 1).data().toString(), "电缆");
  dialogs.confirmAnswers = {true};
  window.Btn_SaveClick();
  // The doubtful code is saved as given, neither corrected nor dropped.
  EXPECT_EQ(CatalogueGoods(), std::vector<std::string>{"电缆=10904090"});
}

// Without the staging table ls_qyspbm the window reports the database error once but still accepts
// the file.
TEST_F(FormShangpinTest, StagingFailureIsReportedAndTheRecordsAreStillListed) {
  {
    TCatalogueDb db(catalogue);
    db.Execute("drop table ls_qyspbm");
  }
  TForm_shangpin window(Goods("0003~~钢管~~~~~~0.13\r\n"), catalogue, dialogs);
  EXPECT_TRUE(window.FileAccepted());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, TDialogKind::Error);
  EXPECT_NE(dialogs.calls[0].text.find("ls_qyspbm"), std::string::npos);
  // The grid still lists every record the import read.
  EXPECT_EQ(window.findChild<QTableView*>("Grid_SP")->model()->rowCount(),
            static_cast<int>(window.Import().Records().size()));
}

}  // namespace
}  // namespace vantrel::test
