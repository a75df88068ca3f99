// The import button in the window: the workbook's lines in the grid, the totals and captions in
// the fields, and the window kept responsive but locked while the rows are read.

#include "MainFormFixture.h"

#include <QLabel>
#include "salesimport/SalesListSheet.h"

namespace vantrel::test {
namespace {

TEST_F(MainFormTest, ImportFillsTheGridTotalsAndCaptions) {
  TmainForm& window = Open();
  const std::string workbook = std::string(VANTREL_FIXTURES) + "/salesimport/three-lines.xlsx";
  dialogs.fileAnswers = {workbook};
  dialogs.confirmAnswers = {false};  // the amounts exclude tax
  window.Sheet().invoiceFilePath = "/old/export.xml";
  Button("Btn_import")->click();

  ASSERT_EQ(dialogs.calls[0].kind, TDialogKind::OpenFile);
  EXPECT_EQ(dialogs.calls[0].request.initialFolder, environment.desktopFolder);
  EXPECT_EQ(Edit("edReadFilename")->text(), QString::fromStdString(workbook));
  EXPECT_EQ(Edit("Edit_XMLFilename")->text(), "");
  EXPECT_EQ(Edit("Edit_JeHJ")->text(), "296.55");
  EXPECT_EQ(Edit("Edit_JeBhsHJ")->text(), "269.00");
  EXPECT_EQ(Edit("Edit_SeHJ")->text(), "27.55");
  EXPECT_EQ(dialogs.calls.back().kind, TDialogKind::Information);

  const QAbstractItemModel* grid = Find<QTableView>("Grid_XHQD")->model();
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->headerData(5, Qt::Horizontal).toString(), "单价(不含税)");
  EXPECT_EQ(grid->headerData(6, Qt::Horizontal).toString(), "金额(不含税)");
  EXPECT_EQ(grid->index(0, 0).data().toString(), "1");
  EXPECT_EQ(grid->index(0, 1).data().toString(), "螺纹钢");
  EXPECT_EQ(grid->index(0, 6).data().toString(), "113.00");
  EXPECT_EQ(grid->index(2, 1).data().toString(), "样品赠品");
  EXPECT_EQ(CurrentTab(), "开票销货清单");

  // The imported path is kept for the next start; the dialog then opens on its folder.
  Close();
  Open();
  EXPECT_EQ(form->ReadFolder, std::string(VANTREL_FIXTURES) + "/salesimport/");
}

// A sheet of 25 lines held in memory.
class TLongSheet : public TSalesListSheet {
 public:
  int RowCount() const override { return 26; }
  int ColCount() const override { return 8; }
  std::string CellText(int row, int col) const override {
    if (row == 1) return "标题";
    switch (col) {
      case 1:
        return "商品" + std::to_string(row);
      case 6:
        return "10";
      case 7:
        return "0.13";
      default:
        return "";
    }
  }
  std::optional<double> CellNumber(int row, int col) const override {
    const std::string text = CellText(row, col);
    if (col == 6 || col == 7) return std::stod(text);
    return std::nullopt;
  }
};

// Scripted answers that note, at each repaint during the import, what the window allows.
class TRepaintWatcher : public TScriptedDialogs {
 public:
  std::function<void()> onEvents;
  std::function<void()> onError;
  void ProcessEvents() override {
    TScriptedDialogs::ProcessEvents();
    if (onEvents) onEvents();
  }
  void Error(const std::string& text) override {
    TScriptedDialogs::Error(text);
    if (onError) onError();
  }
};

TEST_F(MainFormTest, WhileAnImportRunsTheOtherButtonsAreDisabled) {
  environment.salesListReaders.component = [](const std::string&) {
    return std::make_unique<TLongSheet>();
  };
  TRepaintWatcher watcher;
  form = std::make_unique<TmainForm>(environment, &watcher);
  int repaints = 0;
  bool anyEnabled = false;
  watcher.onEvents = [&] {
    ++repaints;
    QApplication::processEvents();
    for (QPushButton* button : form->findChildren<QPushButton*>())
      anyEnabled = anyEnabled || button->isEnabled();
  };
  watcher.fileAnswers = {dir.File("long.xlsx")};
  watcher.confirmAnswers = {true};
  form->Btn_importClick();
  EXPECT_EQ(repaints, 2);  // rows 10 and 20
  EXPECT_FALSE(anyEnabled);
  EXPECT_EQ(form->Sheet().LineTable.RowCount(), 25);
  EXPECT_TRUE(form->findChild<QPushButton*>("Btn_Output")->isEnabled());
  form.reset();
}

bool WaitCursorShown() {
  return QApplication::overrideCursor() &&
         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST_F(MainFormTest, WhileLibreOfficeConvertsTheWindowShowsItIsBusyAndRepaints) {
  // A stand-in soffice on the PATH that works for half a second and converts nothing.
  std::filesystem::create_directories(dir.File("bin"));
  const std::string soffice = dir.Write("bin/soffice", "#!/bin/sh\nsleep 0.5\nexit 1\n");
  std::filesystem::permissions(soffice, std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(dir.File("bin") + ":") + path);

  TRepaintWatcher watcher;
  form = std::make_unique<TmainForm>(environment, &watcher);
  QLabel* note = Find<QLabel>("StatusPanel0");
  int repaints = 0;
  bool busyShown = true;
  QString noteText;
  watcher.onEvents = [&] {
    ++repaints;
    busyShown = busyShown && WaitCursorShown();
    noteText = note->text();
  };
  bool busyAtError = true;
  watcher.onError = [&] { busyAtError = WaitCursorShown() || !note->text().isEmpty(); };
  watcher.fileAnswers = {dir.Write("notes.xlsx", "just some text, no workbook")};
  watcher.confirmAnswers = {true};
  form->Btn_importClick();
  qputenv("PATH", path);

  EXPECT_GT(repaints, 5);
  EXPECT_TRUE(busyShown);
  EXPECT_EQ(noteText, "正在用LibreOffice转换工作簿，请稍候……");
  // The conversion failed: the reader's message is shown once the window is no longer busy.
  ASSERT_EQ(watcher.calls.back().kind, TDialogKind::Error);
  EXPECT_FALSE(busyAtError);
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(note->text(), "");
  form.reset();
}

}  // namespace
}  // namespace vantrel::test
