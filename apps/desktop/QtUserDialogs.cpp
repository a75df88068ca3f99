/*
 * Implements the person-facing dialog port with Qt widgets, each dialog modal to `parent_`. Every
 * public method first calls `Refresh`, which runs the optional `BeforeShow` hook so the window is
 * current before anything blocks. Message boxes all go through `ShowBox`, which shows the text
 * unformatted and gives the buttons Chinese labels. Open and save both go through `FileDialog`,
 * which turns the request's pipe-separated filter and default extension into Qt's form via
 * `QtNameFilters` and `QtDefaultSuffix`.
 */
#include "desktop/QtUserDialogs.h"

#include "desktop/CheckReportDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vantrel {
namespace {

// An empty application name falls back to the fixed title, so a box never has a blank caption.
QString BoxTitle() {
  const QString title = QCoreApplication::applicationName();
  return title.isEmpty() ? QStringLiteral("Vantrel") : title;
}

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
            QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, BoxTitle(), BoxText(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);  // paths and goods names are never markup
  // The buttons read as on a Chinese desktop, whether or not Qt's translations are installed.
  if (buttons & QMessageBox::Yes) {
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  }
  if (buttons & QMessageBox::Ok) box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  // `exec` returns the clicked standard button, which `Confirm` compares with Yes.
  return box.exec();
}

}  // namespace

QString BoxText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

QStringList QtNameFilters(const std::string& filter) {
  // For example, "Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx|所有文件|*.*" splits into four parts, taken as
  // two caption and pattern pairs.
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read in pairs, so a last caption without patterns is dropped; an empty filter gives
  // one part and no filters at all.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString caption = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // "Excel文件(*.xls;*.xlsx)": the patterns already stand in the caption; Qt reads the last
    // parenthesised group, which must list them separated by blanks.
    const QString trailing = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
    // Traced: the caption "Excel文件(*.xls;*.xlsx)" ends with "(*.xls;*.xlsx)" and becomes
    // "Excel文件(*.xls *.xlsx)", while "所有文件" becomes "所有文件 (*.*)".
    if (caption.endsWith(trailing))
      filters << caption.left(caption.size() - trailing.size()) + QLatin1Char('(') + patterns +
                     QLatin1Char(')');
    else
      filters << caption + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

QString QtDefaultSuffix(const std::string& defaultExt) {
  // Traced: "*.*" loses its '*' and then its '.', which leaves "*"; that still contains '*', so
  // the result is empty and the dialog appends no suffix.
  QString ext = QString::fromStdString(defaultExt).section(QLatin1Char(';'), 0, 0).trimmed();
  if (ext.startsWith(QLatin1Char('*'))) ext.remove(0, 1);
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  return ext.contains(QLatin1Char('*')) ? QString() : ext;
}

TQtUserDialogs::TQtUserDialogs(QWidget* parent) : parent_(parent) {}

void TQtUserDialogs::Refresh() {
  if (BeforeShow) BeforeShow();
}

// The kind of question is not used; only an explicit Yes returns true.
bool TQtUserDialogs::Confirm(TQuestion, const std::string& text) {
  Refresh();
  return ShowBox(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TQtUserDialogs::Warning(const std::string& text) {
  Refresh();
  ShowBox(parent_, QMessageBox::Warning, text, QMessageBox::Ok);
}

void TQtUserDialogs::Information(const std::string& text) {
  Refresh();
  ShowBox(parent_, QMessageBox::Information, text, QMessageBox::Ok);
}

void TQtUserDialogs::Plain(const std::string& text) {
  Refresh();
  ShowBox(parent_, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void TQtUserDialogs::Error(const std::string& text) {
  Refresh();
  ShowBox(parent_, QMessageBox::Critical, text, QMessageBox::Ok);
}

std::optional<std::string> TQtUserDialogs::OpenFile(const TFileDialogRequest& request) {
  return FileDialog(request, false);
}

std::optional<std::string> TQtUserDialogs::SaveFile(const TFileDialogRequest& request) {
  return FileDialog(request, true);
}

std::optional<std::string> TQtUserDialogs::FileDialog(const TFileDialogRequest& request,
                                                      bool save) {
  Refresh();
  QFileDialog dialog(parent_, QString::fromStdString(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // An open dialog takes a typed name that does not exist; the logic reports what it cannot read.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtNameFilters(request.filter));
  dialog.setDefaultSuffix(QtDefaultSuffix(request.defaultExt));
  // Qt asks before overwriting only when saving and only when the request asks for it; opening
  // never asks.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.overwritePrompt));
  if (!request.initialFolder.empty())
    dialog.setDirectory(QString::fromStdString(request.initialFolder));
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  // A cancelled dialog, or one with no selection, gives nullopt; otherwise the first selected path
  // is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

bool TQtUserDialogs::ShowCheckReport(const TCheckReport& report) {
  Refresh();
  TCheckReportDialog dialog(report, parent_);
  return dialog.Ask();
}

void TQtUserDialogs::ProcessEvents() {
  Refresh();
  // Hands control back to Qt's event loop after the sheet is refreshed, so pending repaints take
  // place.
  QCoreApplication::processEvents();
}

}  // namespace vantrel
