/*
 * Builds the check report dialog in its constructor: counts from the report, one non-editable
 * table row per issue in the report's sorted order, an advice line, and buttons chosen by whether
 * any error exists. Ask runs the dialog modally and reads the outcome from which buttons were
 * built. TableText turns the table back into tab-separated text for the copy button.
 */
#include "desktop/CheckReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrel {
namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Auto-default is off, so focus alone never makes a button the Enter target; only the button
  // given setDefault below answers Enter.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TCheckReportDialog::TCheckReportDialog(const TCheckReport& report, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CheckReportDialog"));
  setWindowTitle(QStringLiteral("开票检查结果"));
  setModal(true);
  resize(720, 420);
  // Read once because it chooses both the advice text and which buttons exist, so the two always
  // agree.
  const bool errors = report.HasErrors();

  Label_Counts = new QLabel(this);
  Label_Counts->setObjectName(QStringLiteral("Label_Counts"));
  Label_Counts->setText(QStringLiteral("错误 %1 个，警告 %2 个，提示 %3 个。")
                            .arg(report.Count(TIssueLevel::Error))
                            .arg(report.Count(TIssueLevel::Warning))
                            .arg(report.Count(TIssueLevel::Note)));

  // The table is sized to the issue count up front, and each row is then filled in place.
  const std::vector<TCheckIssue> issues = report.Sorted();
  Grid_Issues = new QTableWidget(static_cast<int>(issues.size()), 3, this);
  Grid_Issues->setObjectName(QStringLiteral("Grid_Issues"));
  Grid_Issues->setHorizontalHeaderLabels(
      {QStringLiteral("级别"), QStringLiteral("位置"), QStringLiteral("说明")});
  Grid_Issues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid_Issues->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid_Issues->verticalHeader()->setVisible(false);
  Grid_Issues->verticalHeader()->setDefaultSectionSize(22);
  Grid_Issues->horizontalHeader()->setStretchLastSection(true);
  Grid_Issues->setWordWrap(false);
  for (int row = 0; row < static_cast<int>(issues.size()); ++row) {
    const TCheckIssue& issue = issues[static_cast<size_t>(row)];
    // The cell order (level, place, text) matches the header labels above. TableText relies on
    // every cell having an item.
    const QString cells[] = {QString::fromUtf8(IssueLevelCaption(issue.level)),
                             QString::fromStdString(issue.Place()),
                             QString::fromStdString(issue.text)};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // A long sentence is read in full on hover.
      if (column == 2) item->setToolTip(cells[column]);
      // The level stands out: errors red, warnings orange.
      if (column == 0 && issue.level != TIssueLevel::Note)
        item->setForeground(issue.level == TIssueLevel::Error ? QColor(0xC0, 0, 0)
                                                              : QColor(0xB0, 0x60, 0));
      Grid_Issues->setItem(row, column, item);
    }
  }
  // Only the first two columns are fitted; the text column stretches to fill the rest.
  Grid_Issues->resizeColumnToContents(0);
  Grid_Issues->resizeColumnToContents(1);

  Label_Advice = new QLabel(this);
  Label_Advice->setObjectName(QStringLiteral("Label_Advice"));
  Label_Advice->setWordWrap(true);
  Label_Advice->setText(
      errors ? QStringLiteral("有错误，没有生成任何文件。请按表中的位置和说明改正销货清单或发票"
                              "信息，重新导入后再生成。")
             : QStringLiteral("没有错误。请看过警告和提示后选择继续生成，或取消后修改。"));

  Btn_Copy = MakeButton(this, "Btn_Copy", "复制表格");
  Btn_Copy->setToolTip(QStringLiteral("把检查结果复制到剪贴板"));
  connect(Btn_Copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(TableText()); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Btn_Copy);
  buttons->addStretch(1);
  if (errors) {
    Btn_Close = MakeButton(this, "Btn_Close", "关闭");
    Btn_Close->setDefault(true);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(Btn_Close);
  } else {
    Btn_Continue = MakeButton(this, "Btn_Continue", "继续生成");
    Btn_Cancel = MakeButton(this, "Btn_Cancel", "取消");
    // Going on is a choice the person makes; Enter alone does not write files.
    Btn_Cancel->setDefault(true);
    connect(Btn_Continue, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(Btn_Continue);
    buttons->addWidget(Btn_Cancel);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label_Counts);
  layout->addWidget(Grid_Issues, 1);
  layout->addWidget(Label_Advice);
  layout->addLayout(buttons);
}

bool TCheckReportDialog::Ask() {
  // With errors only Close exists, and it rejects. Checking for Btn_Continue keeps the answer
  // false however the dialog ends.
  const bool canGoOn = Btn_Continue != nullptr;
  return exec() == QDialog::Accepted && canGoOn;
}

QString TCheckReportDialog::TableText() const {
  QString text;
  // The header comes first, then each row is preceded by a newline, so the text has no trailing
  // newline. For example, two issues give three lines.
  for (int column = 0; column < Grid_Issues->columnCount(); ++column) {
    if (column > 0) text += QLatin1Char('\t');
    text += Grid_Issues->horizontalHeaderItem(column)->text();
  }
  for (int row = 0; row < Grid_Issues->rowCount(); ++row) {
    text += QLatin1Char('\n');
    for (int column = 0; column < Grid_Issues->columnCount(); ++column) {
      if (column > 0) text += QLatin1Char('\t');
      text += Grid_Issues->item(row, column)->text();
    }
  }
  return text;
}

}  // namespace vantrel
