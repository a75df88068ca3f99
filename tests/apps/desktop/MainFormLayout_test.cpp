// The main window's controls: names, captions, hints, lengths, alignment, and how the grid shows
// the invoice sheet.

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <map>

#include "MainFormFixture.h"

namespace vantrel::test {
namespace {

// One row per push button: the object name the window is searched for, and the expected caption
// and tooltip as UTF-8 literals, turned into QString only at the comparison.
struct TButtonCase {
  const char* name;
  const char* caption;
  const char* hint;
};

TEST_F(MainFormTest, ButtonsCarryTheirCaptionsAndHints) {
  Open();
  const TButtonCase cases[] = {
      {"Btn_import", "导入销货清单", "导入根据销货清单的Excel模板录入的销货清单文件。"},
      {"Btn_Dir", "复制模板", "复制开票销货清单的模板文件(Excel表)"},
      {"btn_DRSP", "导入商品", "导入 从开票软件导出的自定义商品清单，为自动赋码做准备。"},
      {"Btn_Output", "生成开票文件", "生成可在开票系统中导入的销货清单开票文件（XML格式）。"},
      {"btn_help", "操作说明", "查阅软件的操作说明"},
      {"btn_ZDFM", "自动赋码", "根据商品名称自动赋值税收分类编码"},
      {"Btn_exit", "退出", "退出软件"},
  };
  for (const auto& c : cases) {
    // The seven buttons share one set of assertions, so the trace tags each failure with the
    // button it came from.
    SCOPED_TRACE(c.name);
    QPushButton* button = Button(c.name);
    // Find has already recorded a failure naming the missing button; the assertion then stops the
    // test so the null pointer is never used.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint));
    // At open, before anything is imported, each listed button is clickable.
    EXPECT_TRUE(button->isEnabled());
  }
  // Two rows: import, path, template, goods; export, path, help, assignment, exit.
  EXPECT_LT(Button("Btn_import")->x(), Edit("edReadFilename")->x());
  // Growing x values give the left-to-right order of the first row; equal y values below put
  // export and exit on one shared second row.
  EXPECT_LT(Edit("edReadFilename")->x(), Button("Btn_Dir")->x());
  EXPECT_LT(Button("Btn_Dir")->x(), Button("btn_DRSP")->x());
  EXPECT_EQ(Button("Btn_Output")->y(), Button("Btn_exit")->y());
  EXPECT_LT(Button("btn_ZDFM")->x(), Button("Btn_exit")->x());
  EXPECT_LT(Button("Btn_import")->y(), Button("Btn_Output")->y());
  // Both button rows must end within the top 105 pixels of the window.
  EXPECT_LE(Button("Btn_Output")->geometry().bottom(), 105);
}

// One row per line edit. A maxLength of 0 stands for a read-only field whose length is not
// checked.
struct TFieldCase {
  const char* name;
  const char* label;  // nullptr: no label
  const char* group;  // nullptr: the top band
  int maxLength;      // 0: read-only
  Qt::Alignment alignment;
};

TEST_F(MainFormTest, FieldsCarryTheirLabelsLengthsAndAlignment) {
  Open();
  // Alignments are compared whole, so the vertical centring has to match as well as the horizontal
  // side.
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const TFieldCase cases[] = {
      {"Edit_GFMC", "名        称：", "购货单位", 100, left},
      {"Edit_GFSH", "纳税人识别号：", "购货单位", 25, left},
      {"Edit_GFDZDH", "地 址、电 话：", "购货单位", 100, left},
      {"Edit_YHZH", "开户行及账号：", "购货单位", 100, left},
      {"Edit_FHR", "复核人：", "开票设置", 8, left},
      {"Edit_SKR", "收款人：", "开票设置", 8, left},
      {"Edit_SPBMBBH", "商品编码版本：", "开票设置", 20, Qt::AlignCenter},
      {"Edit_JeHJ", "含税金额：", "发票金额、税额", 0, right},
      {"Edit_JeBhsHJ", "不含税金额：", "发票金额、税额", 0, right},
      {"Edit_SeHJ", "税额：", "发票金额、税额", 0, right},
      {"edReadFilename", nullptr, nullptr, 0, left},
      {"Edit_XMLFilename", nullptr, nullptr, 0, left},
  };
  // Labels are gathered once; for each field the label is found by its buddy rather than by name.
  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* edit = Edit(c.name);
    ASSERT_NE(edit, nullptr);
    // Read-only exactly when the case gives no length: every editable field must carry a length
    // limit.
    EXPECT_EQ(edit->isReadOnly(), c.maxLength == 0);
    if (c.maxLength > 0) {
      EXPECT_EQ(edit->maxLength(), c.maxLength);
    }
    EXPECT_EQ(edit->alignment(), c.alignment);
    if (c.group) {
      // A grouped field's direct parent is its titled group box, and that box sits in turn inside
      // the outer invoice-information box.
      auto* group = qobject_cast<QGroupBox*>(edit->parentWidget());
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->title(), QString::fromUtf8(c.group));
      EXPECT_EQ(qobject_cast<QGroupBox*>(group->parentWidget())->title(), "发 票 信 息");
    } else {
      // Fields with no group sit directly on the window, in the top band beside the buttons.
      EXPECT_EQ(edit->parentWidget(), form.get());
    }
    const QLabel* label = nullptr;
    // The last label whose buddy is this field is kept; with none the pointer stays null, which
    // the unlabelled cases require.
    for (QLabel* l : labels)
      if (l->buddy() == edit) label = l;
    if (c.label) {
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
    } else {
      EXPECT_EQ(label, nullptr);
    }
  }
  // The workbook's path is 461 wide; the written file's path ends where it ends (the e-invoice
  // button stands before it).
  EXPECT_EQ(Edit("edReadFilename")->width(), 461);
  // The written file's path is shorter than the workbook's path but ends on the same right edge.
  EXPECT_EQ(Edit("Edit_XMLFilename")->geometry().right(),
            Edit("edReadFilename")->geometry().right());
  // The buyer fields start empty; the totals too.
  for (const char* name : {"Edit_GFMC", "Edit_GFSH", "Edit_GFDZDH", "Edit_YHZH", "Edit_JeHJ"})
    EXPECT_TRUE(Edit(name)->text().isEmpty()) << name;
}

TEST_F(MainFormTest, InvoiceLimitIsAFixedListOfFiveEntries) {
  Open();
  auto* combo = Find<QComboBox>("Combo_KPXE");
  ASSERT_NE(combo, nullptr);
  // Not editable, so only the five listed entries can ever be chosen.
  EXPECT_FALSE(combo->isEditable());
  const QStringList entries = {" 一千 ", " 一万", " 十万", " 百万", " 千万"};
  ASSERT_EQ(combo->count(), entries.size());
  for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i), entries[i]);
  auto* label = Find<QLabel>("Label_KPXE");
  EXPECT_EQ(label->text(), "不含税开票限额：");
  EXPECT_EQ(label->buddy(), combo);
  // Choosing an entry sets the sheet's limit.
  combo->setCurrentIndex(4);
  EXPECT_EQ(form->Sheet().limitEntry, 4);
  EXPECT_EQ(form->Sheet().InvoiceLimit(), 10000000);
}

TEST_F(MainFormTest, WindowIsCentredAndCaptioned) {
  TmainForm& window = Open();
  EXPECT_EQ(window.size(), QSize(920, 663));
  EXPECT_EQ(window.windowTitle(), "Vantrel V1.3.2.0");
  const QFont font = window.font();
  EXPECT_EQ(font.pointSize(), 9);
  // A font that holds Chinese: the list of fonts the scripts install.
  const QStringList chinese = {"宋体",
                               "SimSun",
                               "NSimSun",
                               "Noto Sans CJK SC",
                               "Noto Sans SC",
                               "Source Han Sans SC",
                               "WenQuanYi Micro Hei",
                               "WenQuanYi Zen Hei",
                               "AR PL UMing CN",
                               "Droid Sans Fallback"};
  // The family is printed on failure, so a machine without any of these fonts shows which one it
  // fell back to.
  EXPECT_TRUE(chinese.contains(font.family())) << font.family().toStdString();

  auto* tabs = Find<QTabWidget>("Grid");
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "开票销货清单");
  EXPECT_EQ(tabs->tabText(1), "自定义商品信息");
  EXPECT_EQ(tabs->tabText(2), "拆分结果");

  auto* status = Find<QStatusBar>("StatusBar");
  ASSERT_NE(status, nullptr);
  auto* first = Find<QLabel>("StatusPanel0");
  auto* second = Find<QLabel>("StatusPanel1");
  auto* third = Find<QLabel>("StatusPanel2");
  // The first two status panels have fixed widths of 350 and 120; the third takes whatever room is
  // left.
  EXPECT_EQ(first->width(), 350);
  EXPECT_EQ(second->width(), 120);
  EXPECT_EQ(second->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_GT(third->width(), 0);
  EXPECT_TRUE(first->text().isEmpty() && second->text().isEmpty() && third->text().isEmpty());
}

TEST_F(MainFormTest, WindowGrowsAndTheGridTakesTheRoom) {
  TmainForm& window = Open();
  window.show();
  // Its first size is the least; it may grow and be maximised.
  EXPECT_EQ(window.minimumSize(), QSize(920, 663));
  EXPECT_GT(window.maximumWidth(), 920);
  EXPECT_GT(window.maximumHeight(), 663);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  // A resize below the minimum is held at 920×663.
  window.resize(600, 400);
  EXPECT_EQ(window.size(), QSize(920, 663));

  // These widgets are anchored to the top and left, so growing the window must leave their
  // geometry exactly as it was.
  const char* fixed[] = {"Btn_import",    "Btn_exit",      "GroupBox_GHDW",
                         "GroupBox_KPSZ", "GroupBox_JESE", "Edit_XMLFilename"};
  std::map<std::string, QRect> before;
  for (const char* name : fixed) before[name] = Find<QWidget>(name)->geometry();
  auto* grid = Find<QTabWidget>("Grid");
  auto* status = Find<QStatusBar>("StatusBar");
  const QRect gridBefore = grid->geometry();
  // This guards against a collapsed grid, which would make the growth checks below meaningless.
  ASSERT_GT(gridBefore.height(), 200);
  // At the least size the grid and the status bar fill the group to its bottom.
  EXPECT_LT(status->mapTo(&window, QPoint(0, status->height())).y(), 663);
  EXPECT_GT(status->mapTo(&window, QPoint(0, status->height())).y(), 663 - 12);

  // Growing by 280 (1200 − 920) and 137 (800 − 663) must hand all of that room to the grid, whose
  // top-left stays put.
  window.resize(1200, 800);
  EXPECT_EQ(grid->width(), gridBefore.width() + 280);
  EXPECT_EQ(grid->height(), gridBefore.height() + 137);
  EXPECT_EQ(grid->pos(), gridBefore.topLeft());
  EXPECT_EQ(status->width(), grid->width());
  EXPECT_GT(status->mapTo(&window, QPoint(0, status->height())).y(), 800 - 12);
  EXPECT_GT(status->y(), grid->geometry().bottom());
  for (const char* name : fixed) EXPECT_EQ(Find<QWidget>(name)->geometry(), before[name]) << name;

  // Shrinking back restores the grid's first geometry exactly, so no room is lost or gained on a
  // round trip.
  window.resize(920, 663);
  EXPECT_EQ(grid->geometry(), gridBefore);
}

TEST_F(MainFormTest, GridShowsLinesByNumberWithMoneyInTwoDecimals) {
  TmainForm& window = Open();
  auto* view = Find<QTableView>("Grid_XHQD");
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->columnCount(), 15);
  const QStringList captions = {
      "序号",       "商品名称",         "规格型号",   "计量单位",     "数量",
      "单价(含税)", "金额(含税)",       "税率",       "税收分类编码", "税收分类名称",
      "企业自编码", "是否使用优惠政策", "零税率标识", "优惠政策说明", "差额税计算扣除额"};
  for (int c = 0; c < 15; ++c)
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]) << c;

  // Lines stored out of order (10 before 9 before 2) show by their number; money shows
  // "0.00;-0.00" and a value that rounds to zero never shows a minus.
  TGridTable& lines = window.Sheet().LineTable;
  // The three rows are written between BeginUpdate and EndUpdate, and the model is read only after
  // EndUpdate.
  lines.BeginUpdate();
  lines.SetRowCount(3);
  const int numbers[] = {10, 9, 2};
  const double amounts[] = {12.5, -3.456, -0.0001};
  for (int r = 0; r < 3; ++r) {
    lines.SetInteger(r, lcNumber, numbers[r]);
    lines.SetText(r, lcName, "货物" + std::to_string(numbers[r]));
    lines.SetNumber(r, lcAmount, amounts[r]);
  }
  lines.EndUpdate();
  // Passing false switches the captions of columns 5 and 6 to their tax-exclusive wording.
  window.Sheet().SetPriceCaptions(false);
  ASSERT_EQ(model->rowCount(), 3);
  auto cell = [&](int r, int c) { return model->index(r, c).data().toString(); };
  EXPECT_EQ(cell(0, 0), "2");
  EXPECT_EQ(cell(1, 0), "9");
  EXPECT_EQ(cell(2, 0), "10");
  EXPECT_EQ(cell(0, 6), "0.00");
  EXPECT_EQ(cell(1, 6), "-3.46");
  EXPECT_EQ(cell(2, 6), "12.50");
  EXPECT_EQ(cell(2, 1), "货物10");
  EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), "单价(不含税)");
  EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), "金额(不含税)");

  // Read-only, cells selectable, columns fixed in place.
  EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The model marks cells as not editable, and the view also sets no edit triggers, so both must
  // hold.
  EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable);
  EXPECT_FALSE(view->horizontalHeader()->sectionsMovable());

  // Fitting to contents widens a column to its longest text.
  const int before = view->columnWidth(1);
  // Sixty wide characters are longer than the column's first width, so fitting must widen column
  // 1.
  lines.SetText(0, lcName, std::string(60, 'W'));
  lines.FitColumns();
  EXPECT_GT(view->columnWidth(1), before);
}

TEST_F(MainFormTest, CatalogueTabShowsTheCatalogueView) {
  TmainForm& window = Open();
  auto* view = Find<QTableView>("Grid_ZDYSP");
  ASSERT_NE(view, nullptr);
  const QStringList captions = {"序号",         "自定义编码",   "商品名称",
                                "税收分类编码", "税收分类名称", "税率"};
  // The catalogue view has six columns and no rows until goods are imported.
  ASSERT_EQ(view->model()->columnCount(), 6);
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_EQ(CurrentTab(), "开票销货清单");
  // Calling Show on a sheet's table switches the "Grid" tab widget to that table's tab;
  // LineTable.Show switches it back.
  window.Sheet().CatalogueView.Show();
  EXPECT_EQ(CurrentTab(), "自定义商品信息");
  window.Sheet().LineTable.Show();
  EXPECT_EQ(CurrentTab(), "开票销货清单");
}

}  // namespace
}  // namespace vantrel::test
