#include "desktop/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace vantrel {

void OpenWithDesktop(const std::string& path, std::function<void()> failed) {
  const QString file = QString::fromStdString(path);
  // Qt hands files to xdg-open as well, but starts it detached and so only knows whether it
  // started: with no browser installed the help button did nothing, and xdg-open's complaint
  // went to the terminal. Running it here gives its exit code.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)) && failed) failed();
    return;
  }
  // Without a parent: a program that xdg-open keeps in the foreground (a browser started
  // through the generic fallback) must outlive the window, and the process object with it.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({file});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished,
                   [process, failed](int exitCode, QProcess::ExitStatus status) {
                     if ((status != QProcess::NormalExit || exitCode != 0) && failed) failed();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred,
                   [process, failed](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     if (failed) failed();
                     process->deleteLater();
                   });
  process->start();
}

}  // namespace vantrel
