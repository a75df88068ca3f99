// vantrel: the window. Sets the application title, makes the main window (which reads the
// settings and starts the update check) and runs until the main window closes (which writes the
// settings).

#include <QApplication>

#include "desktop/AppIcon.h"
#include "desktop/MainWindow.h"
#include "desktop/Translations.h"
#include "desktop/UiFont.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The application title. (No display name: Qt would append it to the caption.)
  QApplication::setApplicationName(QStringLiteral("Vantrel"));
  vantrel::InstallChineseQtTexts(application);
  QApplication::setDesktopFileName(QStringLiteral("vantrel"));
  QApplication::setWindowIcon(vantrel::AppIcon());
  QApplication::setFont(vantrel::ChineseUiFont());
  vantrel::TmainForm mainForm(vantrel::DefaultMainFormEnvironment());
  mainForm.show();
  return QApplication::exec();
}
