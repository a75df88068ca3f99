#pragma once
// The check report in the window: a modal dialog with the counts of errors, warnings and notes
// and one table row per issue (level, place, what is wrong), errors first. With errors nothing
// can be written and the dialog only closes; otherwise the person goes on or cancels. The table
// can be copied to the clipboard, to send it to whoever keeps the sales list.

#include <QDialog>

#include "invoice/CheckReport.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace vantrel {

class TCheckReportDialog : public QDialog {
  Q_OBJECT

 public:
  TCheckReportDialog(const TCheckReport& report, QWidget* parent = nullptr);

  // Shows the dialog modally: true when the person chose to go on (never with errors).
  bool Ask();

  // The table as text: a header line, then one line per issue, cells separated by tabs.
  QString TableText() const;

 private:
  QLabel* Label_Counts = nullptr;
  QLabel* Label_Advice = nullptr;
  QTableWidget* Grid_Issues = nullptr;
  QPushButton* Btn_Copy = nullptr;
  QPushButton* Btn_Continue = nullptr;  // only without errors
  QPushButton* Btn_Cancel = nullptr;    // only without errors
  QPushButton* Btn_Close = nullptr;     // only with errors
};

}  // namespace vantrel
