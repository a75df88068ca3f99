#pragma once
// The window speaks Chinese whatever the desktop's language: Qt's own texts (the buttons of
// message boxes, the file dialogs) are loaded in Simplified Chinese where the translations are
// installed.

class QCoreApplication;

namespace vantrel {

// Installs Qt's Simplified Chinese texts into the application; false when none are installed.
bool InstallChineseQtTexts(QCoreApplication& application);

}  // namespace vantrel
