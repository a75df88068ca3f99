// Invoicing by the rules in the window: the mode, the line cap and the invoice type bound to the
// sheet and kept in the settings file, the e-invoice button beside the export, and the plan tab
// and totals that follow the mode.

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "MainFormFixture.h"

namespace vantrel::test {
namespace {

QLabel* LabelOf(QWidget* window, QWidget* field) {
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy() == field) return label;
  return nullptr;
}

TEST_F(MainFormTest, RulesControlsSitInTheSettingsGroupAndFollowTheSheet) {
  TmainForm& window = Open();
  auto* rules = Find<QCheckBox>("Check_KPGZ");
  auto* maxLines = Find<QSpinBox>("Edit_MAXHS");
  auto* type = Find<QComboBox>("Combo_FPLX");
  ASSERT_TRUE(rules && maxLines && type);
  for (QWidget* control : {static_cast<QWidget*>(rules), static_cast<QWidget*>(maxLines),
                           static_cast<QWidget*>(type), static_cast<QWidget*>(Edit("Edit_FHR"))}) {
    EXPECT_EQ(control->parentWidget()->objectName(), "GroupBox_KPSZ")
        << control->objectName().toStdString();
  }
  EXPECT_EQ(rules->text(), "按开票规则拆分和检查");
  EXPECT_FALSE(rules->toolTip().isEmpty());
  EXPECT_EQ(maxLines->minimum(), 0);
  EXPECT_EQ(maxLines->maximum(), 9999);
  EXPECT_TRUE(maxLines->toolTip().contains("8"));
  ASSERT_NE(LabelOf(&window, maxLines), nullptr);
  EXPECT_EQ(LabelOf(&window, maxLines)->text(), "每张最多行数：");
  EXPECT_FALSE(type->isEditable());
  ASSERT_EQ(type->count(), 2);
  EXPECT_EQ(type->itemText(0), "普通发票");
  EXPECT_EQ(type->itemText(1), "增值税专用发票");
  ASSERT_NE(LabelOf(&window, type), nullptr);
  // Every control of the group stands inside it, none over another.
  auto* group = Find<QWidget>("GroupBox_KPSZ");
  QList<QRect> taken;
  for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(group->rect().contains(child->geometry())) << child->objectName().toStdString();
    for (const QRect& other : taken) EXPECT_FALSE(other.intersects(child->geometry()));
    taken << child->geometry();
  }

  // The first start: off, no cap, ordinary invoices.
  EXPECT_FALSE(rules->isChecked());
  EXPECT_EQ(maxLines->value(), 0);
  EXPECT_EQ(type->currentIndex(), 0);
  // The controls write into the sheet...
  rules->click();
  maxLines->setValue(8);
  type->setCurrentIndex(1);
  EXPECT_TRUE(window.Sheet().splitByRules);
  EXPECT_EQ(window.Sheet().maxLinesPerInvoice, 8);
  EXPECT_TRUE(window.Sheet().specialInvoice);
  // A typed cap counts once it is complete, not at each digit.
  maxLines->selectAll();
  QTest::keyClicks(maxLines, "12");
  EXPECT_EQ(window.Sheet().maxLinesPerInvoice, 8);
  QTest::keyClick(maxLines, Qt::Key_Return);
  EXPECT_EQ(window.Sheet().maxLinesPerInvoice, 12);
  // ...and show what the sheet holds.
  window.Sheet().splitByRules = false;
  window.Sheet().maxLinesPerInvoice = 20;
  window.Sheet().specialInvoice = false;
  window.SheetToControls();
  EXPECT_FALSE(rules->isChecked());
  EXPECT_EQ(maxLines->value(), 20);
  EXPECT_EQ(type->currentIndex(), 0);
}

TEST_F(MainFormTest, RulesSettingsAreKeptBetweenRuns) {
  TmainForm& window = Open();
  Find<QCheckBox>("Check_KPGZ")->click();
  Find<QSpinBox>("Edit_MAXHS")->setValue(8);
  Find<QComboBox>("Combo_FPLX")->setCurrentIndex(1);
  window.Sheet().einvoiceTemplatePath = "/t/批量开票模板.xlsx";
  Close();
  EXPECT_EQ(ReadBytes(environment.settingsFile),
            "[FPSetup]\nKPXE=2\nFHR=\nSHR=\nSPBMBBH=29.0\nKPGZ=1\nMAXHS=8\nFPLX=1\n\n"
            "[Files]\nTemplate=/t/批量开票模板.xlsx\n");
  TmainForm& again = Open();
  EXPECT_TRUE(Find<QCheckBox>("Check_KPGZ")->isChecked());
  EXPECT_EQ(Find<QSpinBox>("Edit_MAXHS")->value(), 8);
  EXPECT_EQ(Find<QComboBox>("Combo_FPLX")->currentIndex(), 1);
  EXPECT_EQ(again.Sheet().einvoiceTemplatePath, "/t/批量开票模板.xlsx");
}

TEST_F(MainFormTest, EInvoiceButtonStandsBesideTheExport) {
  Open();
  QPushButton* einvoice = Button("Btn_EInvoice");
  ASSERT_NE(einvoice, nullptr);
  EXPECT_EQ(einvoice->text(), "生成数电批量开票表");
  EXPECT_FALSE(einvoice->toolTip().isEmpty());
  QPushButton* output = Button("Btn_Output");
  EXPECT_EQ(einvoice->y(), output->y());
  EXPECT_GT(einvoice->x(), output->geometry().right());
  EXPECT_LT(einvoice->geometry().right(), Edit("Edit_XMLFilename")->x());
  // Its caption fits.
  EXPECT_GE(einvoice->width(), einvoice->fontMetrics().horizontalAdvance(einvoice->text()) + 8);
}

class MainFormPlanTest : public MainFormTest {
 protected:
  // Imports the three-line fixture (amounts without tax).
  void Import() {
    dialogs.fileAnswers = {std::string(VANTREL_FIXTURES) + "/salesimport/three-lines.xlsx"};
    dialogs.confirmAnswers = {false};
    Button("Btn_import")->click();
    ASSERT_TRUE(form->Sheet().importEndedNormally);
  }
  const QAbstractItemModel* Plan() { return Find<QTableView>("Grid_CFJG")->model(); }
  QString Cell(int row, int column) { return Plan()->index(row, column).data().toString(); }
  QStringList Totals() {
    return {Edit("Edit_JeHJ")->text(), Edit("Edit_JeBhsHJ")->text(), Edit("Edit_SeHJ")->text()};
  }
  // The plan's own figures, as the plan tab's total row shows them.
  QStringList PlanTotals() {
    const int last = Plan()->rowCount() - 1;
    return {Cell(last, pcInclusive), Cell(last, pcAmount), Cell(last, pcTax)};
  }
  bool ReportShown() {
    for (const auto& call : dialogs.calls)
      if (call.kind == TDialogKind::CheckReport) return true;
    return false;
  }
};

TEST_F(MainFormPlanTest, PlanTabFillsWithTheModeOnAndTheImportsTotalsComeBackWhenOff) {
  Open();
  ASSERT_EQ(Plan()->columnCount(), kPlanColumnCount);
  EXPECT_EQ(Plan()->headerData(pcDocument, Qt::Horizontal).toString(), "单据号");
  EXPECT_EQ(Plan()->headerData(pcLines, Qt::Horizontal).toString(), "行数");
  auto* tabs = Find<QTabWidget>("Grid");
  EXPECT_EQ(tabs->tabText(2), "拆分结果");

  // Off: the import fills no plan.
  Import();
  const QStringList imported = {"296.55", "269.00", "27.55"};
  EXPECT_EQ(Totals(), imported);
  EXPECT_EQ(Plan()->rowCount(), 0);

  // Switched on: one invoice for the three lines, and a total row.
  auto* rules = Find<QCheckBox>("Check_KPGZ");
  rules->click();
  ASSERT_EQ(Plan()->rowCount(), 2);
  EXPECT_EQ(Cell(0, pcLines), "3");
  EXPECT_EQ(PlanTotals(), Totals());
  EXPECT_EQ(Totals()[1], QStringLiteral("269.00"));

  // A cap of one line: one invoice per line.
  Find<QSpinBox>("Edit_MAXHS")->setValue(1);
  ASSERT_EQ(Plan()->rowCount(), 4);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(row, pcLines), "1") << row;
  EXPECT_NE(Cell(0, pcDocument), Cell(1, pcDocument));
  EXPECT_EQ(PlanTotals(), Totals());

  // Off again: no plan, the import's totals.
  rules->click();
  EXPECT_EQ(Plan()->rowCount(), 0);
  EXPECT_EQ(Totals(), imported);

  // On before the import: the import ends with the plan shown. None of this shows a report.
  rules->click();
  Import();
  EXPECT_EQ(Plan()->rowCount(), 4);
  EXPECT_EQ(PlanTotals(), Totals());
  EXPECT_FALSE(ReportShown());
}

TEST_F(MainFormPlanTest, EInvoiceButtonRunsTheExportAndTheTemplateIsRemembered) {
  TmainForm& window = Open();
  Import();
  dialogs.calls.clear();
  const std::string templatePath =
      std::string(VANTREL_FIXTURES) + "/invoicefile/einvoice-replica.xlsx";
  dialogs.fileAnswers = {templatePath};
  dialogs.reportAnswers = {false};  // the person cancels at the report
  Button("Btn_EInvoice")->click();
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls[0].kind, TDialogKind::OpenFile);
  EXPECT_EQ(dialogs.calls[0].request.initialFolder, window.WriteFolder);
  EXPECT_TRUE(ReportShown());
  for (const auto& call : dialogs.calls) EXPECT_NE(call.kind, TDialogKind::SaveFile);
  EXPECT_EQ(window.Sheet().einvoiceTemplatePath, templatePath);
  EXPECT_TRUE(Button("Btn_EInvoice")->isEnabled());
  Close();
  EXPECT_NE(ReadBytes(environment.settingsFile).find("\nTemplate=" + templatePath + "\n"),
            std::string::npos);
}

TEST_F(MainFormPlanTest, AnImportThatStopsLeavesNoPlan) {
  Open();
  Find<QCheckBox>("Check_KPGZ")->click();
  Import();
  ASSERT_GT(Plan()->rowCount(), 0);
  // A file that cannot be read: the import stops, the old plan goes.
  dialogs.fileAnswers = {dir.File("missing.xlsx")};
  dialogs.confirmAnswers = {false};
  Button("Btn_import")->click();
  EXPECT_FALSE(form->Sheet().importEndedNormally);
  EXPECT_EQ(Plan()->rowCount(), 0);
  EXPECT_FALSE(ReportShown());
}

}  // namespace
}  // namespace vantrel::test
