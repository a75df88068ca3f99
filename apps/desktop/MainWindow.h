#pragma once
// TmainForm, the main window: the top band of buttons and path fields, the invoice information
// (buyer, invoice settings, totals), the grid with the invoice lines, the catalogue view and the
// invoices planned by the rules, and the status bar. The window may grow beyond its first size;
// the grid takes the room. It owns the invoice sheet, the catalogue connection and the update
// check, reads the settings file when it is made and writes it when it closes. Every button runs
// the logic below app/ through the TUserDialogs port; an unforeseen failure ends the action in an
// error box and leaves the window usable.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/CatalogueDb.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"
#include "salesimport/SalesListImport.h"
#include "salesimport/WorkbookReaders.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QTabWidget;

namespace vantrel {

class TForm_shangpin;
class TGridModel;
class TQtUserDialogs;
class TUpdateChecker;

// What the window needs from outside: where its files are, what it is called, and the services
// of the desktop. Tests point it at temporary folders and record the desktop calls.
struct TMainFormEnvironment {
  std::string settingsFile;
  std::string catalogueFile;
  std::string resourceFolder;  // the templates and the help file, with trailing "/"
  std::string desktopFolder;   // initial folder of the dialogs when no better one is known
  std::string versionText;     // four numbers, "1.0.0.0"
  std::string updateAddress;   // version-information file of the update check; empty: no check
  // Opens a file with the desktop's default program (the help file, a copied template) and
  // returns at once; calls `failed`, perhaps later, when no program could open it.
  std::function<void(const std::string& path, std::function<void()> failed)> openDocument;
  // Shows the custom-goods window modally.
  std::function<void(TForm_shangpin& window)> showGoodsWindow;
  // The readers of the sales-list import; left empty, the window's own workbook reader (with
  // LibreOffice as the fallback where it is installed).
  TSalesListReaders salesListReaders;
};

// The environment of the running program: its paths (a portable folder or an installation), the
// desktop folder, the build's version text and update address, and the desktop's services.
TMainFormEnvironment DefaultMainFormEnvironment();

// The user's desktop folder when it exists, else the home folder.
std::string DesktopFolder();

class TmainForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 920;
  static constexpr int kClientHeight = 663;

  // `dialogs` answers the logic's questions; without one the window shows real dialogs.
  explicit TmainForm(TMainFormEnvironment environment, TUserDialogs* dialogs = nullptr,
                     QWidget* parent = nullptr);
  ~TmainForm() override;

  TInvoiceSheet& Sheet() { return sheet_; }
  TCatalogueDb& Catalogue() { return catalogue_; }
  TUpdateChecker& UpdateChecker() { return *updateChecker_; }

  // Initial folders of the import and export dialogs, set once at start.
  std::string ReadFolder;
  std::string WriteFolder;

  // Button handlers, each inside the general error handler.
  void Btn_importClick();
  void Btn_OutputClick();
  void Btn_EInvoiceClick();
  void btn_DRSPClick();
  void btn_ZDFMClick();
  void Btn_DirClick();
  void btn_helpClick();
  void Btn_exitClick();

  // True while a button's action runs.
  bool Busy() const { return busy_; }

  // Shows the sheet's header fields in the window's fields (done after every action and before
  // every message box; needed only after the sheet was changed from outside the buttons).
  void SheetToControls();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildTopBand();
  void BuildInvoiceGroup();
  void BuildSettingsGroup(QWidget* invoice);
  // Lays out what follows the window's size: the invoice group, the grid and the status bar.
  void FollowSize();
  QTableView* BuildGridView(TGridModel* model, bool sortByNumber, const char* name);
  void BindFields();

  void FormCreate();
  // Writes the settings file; false (with the reason in `error`) when it cannot be written.
  bool FormDestroy(std::string* error);

  // The general error handler: runs one action with the buttons disabled, shows an unforeseen
  // failure's message in an error box and brings the fields up to date with the sheet.
  void RunAction(const std::function<void()>& action);
  void SetButtonsEnabled(bool enabled);

  // With invoicing by the rules on and a whole list imported, plans the invoices and shows them
  // (the plan tab and the plan's totals); otherwise empties the plan tab and shows the totals the
  // import gave. No report is shown here: the export shows it.
  void RefreshPlan();
  // A setting the plan depends on was changed in the window.
  void PlanSettingChanged();

  TMainFormEnvironment environment_;
  TInvoiceSheet sheet_;
  TCatalogueDb catalogue_;
  TWorkbookReaders workbookReaders_;  // keeps the last workbook read until the next import
  std::unique_ptr<TQtUserDialogs> ownDialogs_;
  TUserDialogs* dialogs_;
  TUpdateChecker* updateChecker_ = nullptr;
  std::string templateFolder_;   // the template save dialog's folder, kept for the whole run
  std::string goodsFileFolder_;  // the custom-goods open dialog's folder
  bool busy_ = false;
  bool settingsWritten_ = false;

  // The totals the last import showed, put back when invoicing by the rules is switched off.
  struct TTotals {
    std::string inclusive, exclusive, tax;
  };
  TTotals importTotals_;

  TGridModel* lineModel_ = nullptr;
  TGridModel* catalogueModel_ = nullptr;
  TGridModel* planModel_ = nullptr;

  // Controls, named as their object names.
  QPushButton* Btn_import = nullptr;
  QLineEdit* edReadFilename = nullptr;
  QPushButton* Btn_Dir = nullptr;
  QPushButton* btn_DRSP = nullptr;
  QPushButton* Btn_Output = nullptr;
  QPushButton* Btn_EInvoice = nullptr;
  QLineEdit* Edit_XMLFilename = nullptr;
  QPushButton* btn_help = nullptr;
  QPushButton* btn_ZDFM = nullptr;
  QPushButton* Btn_exit = nullptr;
  QLineEdit* Edit_GFMC = nullptr;
  QLineEdit* Edit_GFSH = nullptr;
  QLineEdit* Edit_GFDZDH = nullptr;
  QLineEdit* Edit_YHZH = nullptr;
  QLineEdit* Edit_FHR = nullptr;
  QLineEdit* Edit_SKR = nullptr;
  QComboBox* Combo_KPXE = nullptr;
  QLineEdit* Edit_SPBMBBH = nullptr;
  QComboBox* Combo_FPLX = nullptr;
  QCheckBox* Check_KPGZ = nullptr;
  QSpinBox* Edit_MAXHS = nullptr;
  QLineEdit* Edit_JeHJ = nullptr;
  QLineEdit* Edit_JeBhsHJ = nullptr;
  QLineEdit* Edit_SeHJ = nullptr;
  QGroupBox* GroupBox_FPXX = nullptr;
  QTabWidget* Grid = nullptr;
  QTableView* Grid_XHQD = nullptr;   // 开票销货清单
  QTableView* Grid_ZDYSP = nullptr;  // 自定义商品信息
  QTableView* Grid_CFJG = nullptr;   // 拆分结果
  QStatusBar* StatusBar = nullptr;
};

}  // namespace vantrel
