// Start-up and shutdown of the main window: the settings file, the dialogs' initial folders, the
// caption and the catalogue path.

#include <QInputMethodEvent>

#include <QMessageBox>
#include <QSignalSpy>

#include "LocalHttpServer.h"
#include "MainFormFixture.h"
#include "desktop/UpdateChecker.h"

namespace vantrel::test {
namespace {

// Text committed by an input method, as Chinese is typed.
void Type(QLineEdit* edit, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(edit, &event);
}

TEST_F(MainFormTest, FirstRunWithoutSettingsFileShowsTheDefaults) {
  TmainForm& window = Open();
  EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentIndex(), 2);
  EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentText(), " 十万");
  EXPECT_EQ(Edit("Edit_FHR")->text(), "");
  EXPECT_EQ(Edit("Edit_SKR")->text(), "");
  EXPECT_EQ(Edit("Edit_SPBMBBH")->text(), "29.0");
  EXPECT_EQ(window.ReadFolder, environment.desktopFolder);
  EXPECT_EQ(window.WriteFolder, environment.desktopFolder);
  EXPECT_TRUE(window.Sheet().TaxInclusive);
  EXPECT_EQ(window.Catalogue().Database(), environment.catalogueFile);
  EXPECT_FALSE(window.Catalogue().Connected());  // opened at the first statement only

  // Closing writes the invoice settings in their order and no paths.
  Close();
  EXPECT_EQ(ReadBytes(environment.settingsFile), "[FPSetup]\nKPXE=2\nFHR=\nSHR=\nSPBMBBH=29.0\n");
}

TEST_F(MainFormTest, StoredSettingsComeBackAndUnusedPathsStayAsTheyWere) {
  std::filesystem::create_directories(dir.File("lists"));
  const std::string read = dir.File("lists/三月.xlsx");
  const std::string written = dir.File("gone/三月.xml");  // its folder no longer exists
  dir.Write("program/vantrel.ini", "; kept by hand\r\n[Files]\r\nRead=" + read +
                                       "\r\nWrite=" + written +
                                       "\r\n\r\n[FPSetup]\r\nKPXE=3\r\nFHR=张三\r\nSHR=李四\r\n"
                                       "SPBMBBH=33.0\r\n[Other]\r\nKey=value\r\n");
  const std::string before = ReadBytes(environment.settingsFile);
  TmainForm& window = Open();
  EXPECT_EQ(window.ReadFolder, dir.File("lists/"));
  EXPECT_EQ(window.WriteFolder, environment.desktopFolder);
  EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentIndex(), 3);
  EXPECT_EQ(Edit("Edit_FHR")->text(), "张三");
  EXPECT_EQ(Edit("Edit_SKR")->text(), "李四");
  EXPECT_EQ(Edit("Edit_SPBMBBH")->text(), "33.0");
  // Neither path is shown: the window starts without an imported or written file.
  EXPECT_EQ(Edit("edReadFilename")->text(), "");
  Close();
  // Nothing imported or exported and nothing changed: the file is written back unchanged.
  EXPECT_EQ(ReadBytes(environment.settingsFile), before);
}

TEST_F(MainFormTest, ChangedSettingsAreWrittenAtClose) {
  dir.Write("program/vantrel.ini", "[FPSetup]\nKPXE=1\n");
  TmainForm& window = Open();
  // What the person types (Chinese through the input method) reaches the sheet and the file.
  Type(Edit("Edit_FHR"), "王五");
  Type(Edit("Edit_SKR"), "赵六");
  Edit("Edit_SPBMBBH")->selectAll();
  QTest::keyClicks(Edit("Edit_SPBMBBH"), "34.0");
  Find<QComboBox>("Combo_KPXE")->setCurrentIndex(0);
  EXPECT_EQ(window.Sheet().reviewer, "王五");
  window.Sheet().workbookPath = "/data/三月.xlsx";
  window.Sheet().invoiceFilePath = " \t";  // blank: not written
  Close();
  EXPECT_EQ(
      ReadBytes(environment.settingsFile),
      "[FPSetup]\nKPXE=0\nFHR=王五\nSHR=赵六\nSPBMBBH=34.0\n\n[Files]\nRead=/data/三月.xlsx\n");
}

struct TLimitCase {
  const char* stored;
  int selected;
};

TEST_F(MainFormTest, StoredLimitEntrySelectsThatEntryOrNone) {
  const TLimitCase cases[] = {{"-1", -1}, {"0", 0}, {"4", 4}, {"5", -1}, {"abc", 2}, {"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    dir.Write("program/vantrel.ini", std::string("[FPSetup]\nKPXE=") + c.stored + "\n");
    Open();
    EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentIndex(), c.selected);
    EXPECT_EQ(form->Sheet().limitEntry, c.selected);
    form.reset();
  }
  // With nothing selected the limit is 0 and the file keeps -1.
  dir.Write("program/vantrel.ini", "[FPSetup]\nKPXE=-1\n");
  Open();
  EXPECT_EQ(form->Sheet().InvoiceLimit(), 0);
  Close();
  EXPECT_NE(ReadBytes(environment.settingsFile).find("KPXE=-1\n"), std::string::npos);
}

TEST_F(MainFormTest, UnreadableOrCorruptSettingsGiveTheDefaults) {
  // A folder where the file should be: it cannot be read, and it cannot be written at close.
  std::filesystem::create_directories(environment.settingsFile);
  Open();
  EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentIndex(), 2);
  EXPECT_EQ(Edit("Edit_SPBMBBH")->text(), "29.0");
  Close();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, TDialogKind::Error);
  std::filesystem::remove(environment.settingsFile);

  dialogs.calls.clear();
  dir.Write("program/vantrel.ini", std::string("\x00\xFF[FP\nSetup]KPXE\x01=3\n==\n[", 20));
  Open();
  EXPECT_EQ(Find<QComboBox>("Combo_KPXE")->currentIndex(), 2);
  EXPECT_EQ(Edit("Edit_SPBMBBH")->text(), "29.0");
  Close();
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, StartUpAsksForANewerVersionWithoutWaiting) {
  // Without an address nothing is asked.
  Open();
  EXPECT_EQ(form->UpdateChecker().RunningVersion, "1.3.2.0");
  EXPECT_TRUE(form->UpdateChecker().InfoAddress.isEmpty());
  form.reset();

  TOneAnswerServer server(HttpOk("[Vantrel]\nVersion=1.4.0.0\nDownload=https://example.org/d\n"));
  environment.updateAddress = server.Address().toString().toStdString();
  TmainForm& window = Open();
  QSignalSpy finished(&window.UpdateChecker(), &TUpdateChecker::Finished);
  EXPECT_EQ(finished.count(), 0);  // the window is up before any answer
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(finished[0][0].value<TUpdateChecker::TResult>(), TUpdateChecker::TResult::Newer);
  // Its own window offers the download page and leaves the main window usable.
  QMessageBox* offer = nullptr;
  for (QMessageBox* box : window.findChildren<QMessageBox*>())
    if (box->isVisible()) offer = box;
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->text().contains("V1.4.0.0"));
  EXPECT_EQ(offer->windowModality(), Qt::NonModal);
  offer->button(QMessageBox::No)->click();
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, OverlongStoredTextsAreCutToTheirFields) {
  dir.Write("program/vantrel.ini", "[FPSetup]\nFHR=一二三四五六七八九十\n");
  TmainForm& window = Open();
  EXPECT_EQ(Edit("Edit_FHR")->text(), "一二三四五六七八");
  EXPECT_EQ(window.Sheet().reviewer, "一二三四五六七八");
}

}  // namespace
}  // namespace vantrel::test
