#pragma once
// A main window made in a private folder: its own settings file, catalogue, shipped files and
// desktop, scripted dialogs, and recorded calls to the desktop's "open".

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/CustomGoodsWindow.h"
#include "desktop/MainWindow.h"
#include "invoice/ScriptedDialogs.h"
#include "support/Catalogue.h"
#include "support/TempDir.h"

// Failures show Qt texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vantrel::test {

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    std::filesystem::create_directories(dir.File("Desktop"));
    std::filesystem::create_directories(dir.File("program"));
    environment.settingsFile = dir.File("program/vantrel.ini");
    environment.catalogueFile = MakeCatalogue(dir, "program/data.dll");
    environment.resourceFolder = std::string(VANTREL_BIN_DIR) + "/";
    environment.desktopFolder = dir.File("Desktop");
    environment.versionText = "1.3.2.0";
    environment.openDocument = [this](const std::string& path, std::function<void()> failed) {
      opened.push_back(path);
      if (openFails && failed) failed();
    };
    environment.showGoodsWindow = [this](TForm_shangpin& window) {
      ++goodsWindowsShown;
      if (onGoodsWindow) onGoodsWindow(window);
    };
  }

  // Makes the window (reading the settings file as it stands).
  TmainForm& Open() {
    form = std::make_unique<TmainForm>(environment, &dialogs);
    return *form;
  }
  // Closes and destroys the window (writing the settings file).
  void Close() {
    form->close();
    form.reset();
  }

  template <class T>
  T* Find(const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  QString CurrentTab() {
    return Find<QTabWidget>("Grid")->tabText(Find<QTabWidget>("Grid")->currentIndex());
  }

  TTempDir dir;
  TMainFormEnvironment environment;
  TScriptedDialogs dialogs;
  std::vector<std::string> opened;
  bool openFails = false;  // the desktop has no program for the file
  int goodsWindowsShown = 0;
  std::function<void(TForm_shangpin&)> onGoodsWindow;
  std::unique_ptr<TmainForm> form;
};

}  // namespace vantrel::test
