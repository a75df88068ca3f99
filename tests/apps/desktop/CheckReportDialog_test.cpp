// The check report in the window: its counts and table, errors first, and buttons that follow
// the worst level found.

#include "desktop/CheckReportDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "desktop/QtUserDialogs.h"

namespace vantrel::test {
namespace {

// Runs `act` on the check-report dialog that the next call opens.
void OnNextReport(std::function<void(QDialog*)> act) {
  // The zero-delay timer runs the check only once an event loop turns, which is the modal loop of
  // the next ShowCheckReport call; queued just before that call, it finds the report as the active
  // modal widget and lets act close it, which ends the blocking call.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "CheckReportDialog");
    act(dialog);
  });
}

QPushButton* Button(QDialog* dialog, const char* name) {
  return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Reads the text of every column in one row; it dereferences each item, so each cell of that row
// must have one.
QStringList Row(const QTableWidget* table, int row) {
  QStringList cells;
  for (int c = 0; c < table->columnCount(); ++c) cells << table->item(row, c)->text();
  return cells;
}

// Issues are added as note, warning, error, error; the table must show errors first, and among
// errors the one at row 0 before the one at row 5. Row 0 shows the field name as its place, while
// a row number shows as 第5行F列.
TEST(CheckReportDialogTest, ErrorsListFirstAndTheDialogOnlyCloses) {
  TCheckReport report;
  report.Note(7, "D", "数量为空，单价也不写入。");
  report.Warning(0, "购买方名称", "购买方名称为空。");
  report.Error(5, "F", "金额不是数字。");
  report.Error(0, "购买方纳税人识别号", "长度不对。");

  TCheckReportDialog dialog(report);
  EXPECT_EQ(dialog.windowTitle(), "开票检查结果");
  EXPECT_EQ(dialog.findChild<QLabel*>("Label_Counts")->text(), "错误 2 个，警告 1 个，提示 1 个。");
  EXPECT_TRUE(dialog.findChild<QLabel*>("Label_Advice")->text().contains("没有生成任何文件"));
  auto* table = dialog.findChild<QTableWidget*>("Grid_Issues");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 4);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "级别");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "位置");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "说明");
  EXPECT_EQ(Row(table, 0), (QStringList{"错误", "购买方纳税人识别号", "长度不对。"}));
  EXPECT_EQ(Row(table, 1), (QStringList{"错误", "第5行F列", "金额不是数字。"}));
  EXPECT_EQ(Row(table, 2), (QStringList{"警告", "购买方名称", "购买方名称为空。"}));
  EXPECT_EQ(Row(table, 3), (QStringList{"提示", "第7行D列", "数量为空，单价也不写入。"}));
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  // With any error present only 关闭 exists, so the report offers no way on.
  EXPECT_EQ(Button(&dialog, "Btn_Continue"), nullptr);
  EXPECT_EQ(Button(&dialog, "Btn_Cancel"), nullptr);
  ASSERT_NE(Button(&dialog, "Btn_Close"), nullptr);
  EXPECT_EQ(Button(&dialog, "Btn_Close")->text(), "关闭");

  // The table goes to the clipboard as tab-separated lines.
  Button(&dialog, "Btn_Copy")->click();
  // A header line, then one line per row, joined by newlines with none after the last.
  EXPECT_EQ(
      QApplication::clipboard()->text(),
      "级别\t位置\t说明\n错误\t购买方纳税人识别号\t长度不对。\n错误\t第5行F列\t金额不是数字。\n"
      "警告\t购买方名称\t购买方名称为空。\n提示\t第7行D列\t数量为空，单价也不写入。");

  // Through the port: closing is no permission to write.
  QWidget parent;
  TQtUserDialogs dialogs(&parent);
  int refreshed = 0;
  // BeforeShow must run once for each report shown.
  dialogs.BeforeShow = [&] { ++refreshed; };
  OnNextReport([](QDialog* shown) {
    ASSERT_NE(Button(shown, "Btn_Close"), nullptr);
    Button(shown, "Btn_Close")->click();
  });
  EXPECT_FALSE(dialogs.ShowCheckReport(report));
  EXPECT_EQ(refreshed, 1);
}

TEST(CheckReportDialogTest, WithoutErrorsThePersonGoesOnOrCancels) {
  TCheckReport report;
  report.Warning(3, "F", "金额超过开票限额，已拆分。");
  report.Note(0, "", "共拆分为2张发票。");
  QWidget parent;
  TQtUserDialogs dialogs(&parent);

  struct TCase {
    const char* button;
    bool result;
  };
  // Both cases share one TQtUserDialogs; each queues its own handler right before the call that
  // blocks, so the handler finds that call's dialog.
  for (const TCase& c : {TCase{"Btn_Continue", true}, TCase{"Btn_Cancel", false}}) {
    SCOPED_TRACE(c.button);
    // Capturing c by reference is enough: the handler runs inside this iteration's
    // ShowCheckReport, while c still exists.
    OnNextReport([&c](QDialog* shown) {
      EXPECT_EQ(shown->findChild<QLabel*>("Label_Counts")->text(),
                "错误 0 个，警告 1 个，提示 1 个。");
      EXPECT_EQ(Button(shown, "Btn_Close"), nullptr);
      EXPECT_EQ(Button(shown, "Btn_Continue")->text(), "继续生成");
      EXPECT_EQ(Button(shown, "Btn_Cancel")->text(), "取消");
      // Enter alone never writes: the default button is 取消.
      EXPECT_TRUE(Button(shown, "Btn_Cancel")->isDefault());
      Button(shown, c.button)->click();
    });
    // The result is true only for 继续生成.
    EXPECT_EQ(dialogs.ShowCheckReport(report), c.result);
  }
}

}  // namespace
}  // namespace vantrel::test
