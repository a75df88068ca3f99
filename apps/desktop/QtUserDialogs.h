#pragma once
// The person-facing port in the window: message boxes (question with Yes and No, warning,
// information, plain, error) and the file open and save dialogs, all modal to the main window.

#include <QString>
#include <functional>

#include "invoice/UserDialogs.h"

class QWidget;

namespace vantrel {

class TQtUserDialogs : public TUserDialogs {
 public:
  explicit TQtUserDialogs(QWidget* parent);

  bool Confirm(TQuestion question, const std::string& text) override;
  void Warning(const std::string& text) override;
  void Information(const std::string& text) override;
  void Plain(const std::string& text) override;
  void Error(const std::string& text) override;
  std::optional<std::string> OpenFile(const TFileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const TFileDialogRequest& request) override;
  bool ShowCheckReport(const TCheckReport& report) override;
  void ProcessEvents() override;

  // Runs before every box, dialog and repaint, so the window shows what the logic has written
  // into the invoice sheet so far.
  std::function<void()> BeforeShow;

 private:
  std::optional<std::string> FileDialog(const TFileDialogRequest& request, bool save);
  void Refresh();

  QWidget* parent_;
};

// A filter "caption|patterns|caption|patterns" (patterns separated by ";") as the name filters
// of a Qt file dialog: "caption (pattern pattern)"; a caption that already ends with its patterns
// in parentheses keeps them there.
QStringList QtNameFilters(const std::string& filter);

// A default extension as the dialog's default suffix: "xml", ".xml" and "*.xml" all give "xml";
// of a list ("*.xls;*.xlsx") the first.
QString QtDefaultSuffix(const std::string& defaultExt);

// Message text for a box: CR LF line breaks become plain line breaks.
QString BoxText(const std::string& text);

}  // namespace vantrel
