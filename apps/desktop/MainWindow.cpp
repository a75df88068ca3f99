#include "desktop/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/FileIO.h"
#include "catalogue/CodeAssignment.h"
#include "desktop/BuildInfo.h"
#include "desktop/CustomGoodsWindow.h"
#include "desktop/DesktopOpener.h"
#include "desktop/GridModel.h"
#include "desktop/QtUserDialogs.h"
#include "desktop/UiFont.h"
#include "desktop/UpdateChecker.h"
#include "invoice/IniFile.h"
#include "invoice/MainSettings.h"
#include "invoice/ProgramPaths.h"
#include "invoicefile/InvoiceExport.h"

namespace vantrel {
namespace {

constexpr const char* kHelpFile = "Vantrel操作说明.html";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                        QRect geometry) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromUtf8(hint));
  button->setGeometry(geometry);
  return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (maxLength > 0)
    edit->setMaxLength(maxLength);
  else
    edit->setReadOnly(true);
  edit->setGeometry(geometry);
  return edit;
}

// A labelled field in one of the framed groups: label on the left, field on the right.
QLineEdit* MakeField(QWidget* group, const char* name, const char* label, int maxLength, int y,
                     int labelWidth, int fieldWidth) {
  auto* edit = MakeEdit(group, name, maxLength, QRect(10 + labelWidth, y, fieldWidth, 24));
  auto* caption = new QLabel(QString::fromUtf8(label), group);
  caption->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name).section('_', 1));
  caption->setGeometry(10, y, labelWidth, 24);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  caption->setBuddy(edit);
  return edit;
}

// The text of the selected cells, rows by lines and cells by tabs, for the clipboard.
QString SelectionText(const QTableView* view) {
  QModelIndexList cells = view->selectionModel()->selectedIndexes();
  std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
    return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
  });
  QString text;
  int row = -1;
  for (const QModelIndex& cell : cells) {
    if (row != -1) text += cell.row() != row ? QLatin1Char('\n') : QLatin1Char('\t');
    row = cell.row();
    text += cell.data().toString();
  }
  return text;
}

// While LibreOffice converts a workbook for the import, the window shows that it is busy (a wait
// cursor and a note in the status bar) and keeps repainting; both go when the conversion ends.
TConversionWait BusyWhileConverting(QWidget& window, TUserDialogs& dialogs) {
  QLabel* note = window.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  auto shown = std::make_shared<bool>(false);
  TConversionWait wait;
  wait.waiting = [&dialogs, note, shown] {
    if (!*shown) {
      *shown = true;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      if (note) note->setText(QStringLiteral("正在用LibreOffice转换工作簿，请稍候……"));
    }
    dialogs.ProcessEvents();
  };
  wait.finished = [note, shown] {
    if (!*shown) return;
    *shown = false;
    QApplication::restoreOverrideCursor();
    if (note) note->clear();
  };
  return wait;
}

}  // namespace

std::string DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QDir(desktop).exists()) return desktop.toStdString();
  return QDir::homePath().toStdString();
}

TMainFormEnvironment DefaultMainFormEnvironment() {
  const TProgramPaths paths = CurrentProgramPaths();
  TMainFormEnvironment environment;
  environment.settingsFile = paths.settingsFile;
  environment.catalogueFile = PrepareCatalogue(paths);
  environment.resourceFolder = paths.resourceFolder;
  environment.desktopFolder = DesktopFolder();
  environment.versionText = kVersionText;
  environment.updateAddress = kUpdateAddress;
  environment.openDocument = OpenWithDesktop;
  environment.showGoodsWindow = [](TForm_shangpin& window) { window.exec(); };
  return environment;
}

TmainForm::TmainForm(TMainFormEnvironment environment, TUserDialogs* dialogs, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), dialogs_(dialogs) {
  if (!dialogs_) {
    ownDialogs_ = std::make_unique<TQtUserDialogs>(this);
    ownDialogs_->BeforeShow = [this] { SheetToControls(); };
    dialogs_ = ownDialogs_.get();
  }
  setObjectName(QStringLiteral("mainForm"));
  setFont(ChineseUiFont());
  setFixedSize(kClientWidth, kClientHeight);
  // A fixed window: no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  BuildTopBand();
  BuildInvoiceGroup();
  BindFields();
  updateChecker_ = new TUpdateChecker(this);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  FormCreate();
}

TmainForm::~TmainForm() {
  if (!settingsWritten_) FormDestroy(nullptr);
}

void TmainForm::BuildTopBand() {
  // First row: import, the imported workbook's path, template copy, custom goods.
  Btn_import = MakeButton(this, "Btn_import", "导入销货清单",
                          "导入根据销货清单的Excel模板录入的销货清单文件。", {12, 14, 112, 32});
  edReadFilename = MakeEdit(this, "edReadFilename", 0, {134, 17, 461, 26});
  Btn_Dir = MakeButton(this, "Btn_Dir", "复制模板", "复制开票销货清单的模板文件(Excel表)",
                       {605, 14, 96, 32});
  btn_DRSP =
      MakeButton(this, "btn_DRSP", "导入商品",
                 "导入 从开票软件导出的自定义商品清单，为自动赋码做准备。", {709, 14, 96, 32});
  // Second row: export, the written file's path, help, code assignment, exit.
  Btn_Output =
      MakeButton(this, "Btn_Output", "生成开票文件",
                 "生成可在开票系统中导入的销货清单开票文件（XML格式）。", {12, 60, 112, 32});
  Edit_XMLFilename = MakeEdit(this, "Edit_XMLFilename", 0, {134, 63, 461, 26});
  btn_help = MakeButton(this, "btn_help", "操作说明", "查阅软件的操作说明", {605, 60, 96, 32});
  btn_ZDFM = MakeButton(this, "btn_ZDFM", "自动赋码", "根据商品名称自动赋值税收分类编码",
                        {709, 60, 96, 32});
  Btn_exit = MakeButton(this, "Btn_exit", "退出", "退出软件", {813, 60, 96, 32});

  connect(Btn_import, &QPushButton::clicked, this, &TmainForm::Btn_importClick);
  connect(Btn_Dir, &QPushButton::clicked, this, &TmainForm::Btn_DirClick);
  connect(btn_DRSP, &QPushButton::clicked, this, &TmainForm::btn_DRSPClick);
  connect(Btn_Output, &QPushButton::clicked, this, &TmainForm::Btn_OutputClick);
  connect(btn_help, &QPushButton::clicked, this, &TmainForm::btn_helpClick);
  connect(btn_ZDFM, &QPushButton::clicked, this, &TmainForm::btn_ZDFMClick);
  connect(Btn_exit, &QPushButton::clicked, this, &TmainForm::Btn_exitClick);
}

void TmainForm::BuildInvoiceGroup() {
  auto* invoice = new QGroupBox(QStringLiteral("发 票 信 息"), this);
  invoice->setObjectName(QStringLiteral("GroupBox_FPXX"));
  invoice->setGeometry(6, 105, kClientWidth - 12, kClientHeight - 105 - 4);

  // The 150-pixel band of three framed groups.
  auto* buyer = new QGroupBox(QStringLiteral("购货单位"), invoice);
  buyer->setObjectName(QStringLiteral("GroupBox_GHDW"));
  buyer->setGeometry(8, 20, 404, 150);
  Edit_GFMC = MakeField(buyer, "Edit_GFMC", "名        称：", fieldlen::kBuyerName, 22, 96, 286);
  Edit_GFSH = MakeField(buyer, "Edit_GFSH", "纳税人识别号：", fieldlen::kBuyerTaxId, 54, 96, 286);
  Edit_GFDZDH =
      MakeField(buyer, "Edit_GFDZDH", "地 址、电 话：", fieldlen::kBuyerAddressPhone, 86, 96, 286);
  Edit_YHZH =
      MakeField(buyer, "Edit_YHZH", "开户行及账号：", fieldlen::kBuyerBankAccount, 118, 96, 286);

  auto* settings = new QGroupBox(QStringLiteral("开票设置"), invoice);
  settings->setObjectName(QStringLiteral("GroupBox_KPSZ"));
  settings->setGeometry(420, 20, 254, 150);
  Edit_FHR = MakeField(settings, "Edit_FHR", "复核人：", fieldlen::kReviewer, 22, 108, 124);
  Edit_SKR = MakeField(settings, "Edit_SKR", "收款人：", fieldlen::kPayee, 54, 108, 124);
  Combo_KPXE = new QComboBox(settings);
  Combo_KPXE->setObjectName(QStringLiteral("Combo_KPXE"));
  Combo_KPXE->setEditable(false);
  {
    TInvoiceSheet entries;
    for (int i = 0; i < TInvoiceSheet::kLimitEntryCount; ++i) {
      entries.limitEntry = i;
      Combo_KPXE->addItem(Q(entries.LimitEntryText()));
    }
  }
  Combo_KPXE->setGeometry(118, 86, 124, 24);
  auto* limitLabel = new QLabel(QStringLiteral("不含税开票限额："), settings);
  limitLabel->setObjectName(QStringLiteral("Label_KPXE"));
  limitLabel->setGeometry(10, 86, 108, 24);
  limitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  limitLabel->setBuddy(Combo_KPXE);
  Edit_SPBMBBH =
      MakeField(settings, "Edit_SPBMBBH", "商品编码版本：", fieldlen::kCodeVersion, 118, 108, 124);
  Edit_SPBMBBH->setAlignment(Qt::AlignCenter);

  auto* totals = new QGroupBox(QStringLiteral("发票金额、税额"), invoice);
  totals->setObjectName(QStringLiteral("GroupBox_JESE"));
  totals->setGeometry(682, 20, 218, 150);
  Edit_JeHJ = MakeField(totals, "Edit_JeHJ", "含税金额：", 0, 30, 84, 112);
  Edit_JeBhsHJ = MakeField(totals, "Edit_JeBhsHJ", "不含税金额：", 0, 66, 84, 112);
  Edit_SeHJ = MakeField(totals, "Edit_SeHJ", "税额：", 0, 102, 84, 112);
  for (QLineEdit* total : {Edit_JeHJ, Edit_JeBhsHJ, Edit_SeHJ})
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The grid: the invoice lines and the catalogue view on two tabs.
  const int statusHeight = 22;
  const int gridTop = 176;
  Grid = new QTabWidget(invoice);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setGeometry(8, gridTop, invoice->width() - 16,
                    invoice->height() - gridTop - statusHeight - 8);
  lineModel_ = new TGridModel(sheet_.LineTable, this);
  catalogueModel_ = new TGridModel(sheet_.CatalogueView, this);
  Grid_XHQD = BuildGridView(lineModel_, true, "Grid_XHQD");
  Grid_ZDYSP = BuildGridView(catalogueModel_, false, "Grid_ZDYSP");
  Grid->addTab(Grid_XHQD, QStringLiteral("开票销货清单"));
  Grid->addTab(Grid_ZDYSP, QStringLiteral("自定义商品信息"));

  // The status bar: three panels of 350 pixels, 120 pixels centred, and the rest.
  auto* status = new QStatusBar(invoice);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(false);
  status->setGeometry(8, invoice->height() - statusHeight - 6, invoice->width() - 16, statusHeight);
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(status);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFrameShape(QFrame::StyledPanel);
    if (i == 0) panel->setFixedWidth(350);
    if (i == 1) {
      panel->setFixedWidth(120);
      panel->setAlignment(Qt::AlignCenter);
    }
    status->addWidget(panel, i == 2 ? 1 : 0);
  }
}

QTableView* TmainForm::BuildGridView(TGridModel* model, bool sortByNumber, const char* name) {
  auto* view = new QTableView(Grid);
  view->setObjectName(QString::fromLatin1(name));
  if (sortByNumber) {
    // The invoice lines always show in the order of their line number.
    auto* sorted = new QSortFilterProxyModel(view);
    sorted->setSourceModel(model);
    sorted->setSortRole(TGridModel::SortRole);
    sorted->setDynamicSortFilter(true);
    sorted->sort(0, Qt::AscendingOrder);
    view->setModel(sorted);
  } else {
    view->setModel(model);
  }
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSortingEnabled(false);
  view->horizontalHeader()->setSectionsMovable(false);
  view->horizontalHeader()->setHighlightSections(false);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setDefaultSectionSize(22);
  view->setAlternatingRowColors(true);
  view->resizeColumnsToContents();
  auto* copy = new QShortcut(QKeySequence::Copy, view);
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, view,
          [view] { QApplication::clipboard()->setText(SelectionText(view)); });
  connect(model, &TGridModel::FitColumnsRequested, view, &QTableView::resizeColumnsToContents);
  connect(model, &TGridModel::ShowRequested, Grid, [this, view] { Grid->setCurrentWidget(view); });
  return view;
}

void TmainForm::BindFields() {
  // What the person types goes straight into the invoice sheet.
  auto bind = [this](QLineEdit* edit, std::string TInvoiceSheet::*field) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { sheet_.*field = text.toStdString(); });
  };
  bind(Edit_GFMC, &TInvoiceSheet::buyerName);
  bind(Edit_GFSH, &TInvoiceSheet::buyerTaxId);
  bind(Edit_GFDZDH, &TInvoiceSheet::buyerAddressPhone);
  bind(Edit_YHZH, &TInvoiceSheet::buyerBankAccount);
  bind(Edit_FHR, &TInvoiceSheet::reviewer);
  bind(Edit_SKR, &TInvoiceSheet::payee);
  bind(Edit_SPBMBBH, &TInvoiceSheet::codeVersion);
  connect(Combo_KPXE, &QComboBox::currentIndexChanged, this,
          [this](int index) { sheet_.limitEntry = index; });
}

void TmainForm::SheetToControls() {
  auto show = [](QLineEdit* edit, const std::string& text) {
    const QString value = Q(text);
    if (edit->text() != value) edit->setText(value);
  };
  show(edReadFilename, sheet_.workbookPath);
  show(Edit_XMLFilename, sheet_.invoiceFilePath);
  show(Edit_GFMC, sheet_.buyerName);
  show(Edit_GFSH, sheet_.buyerTaxId);
  show(Edit_GFDZDH, sheet_.buyerAddressPhone);
  show(Edit_YHZH, sheet_.buyerBankAccount);
  show(Edit_FHR, sheet_.reviewer);
  show(Edit_SKR, sheet_.payee);
  show(Edit_SPBMBBH, sheet_.codeVersion);
  show(Edit_JeHJ, sheet_.totalInclusive);
  show(Edit_JeBhsHJ, sheet_.totalExclusive);
  show(Edit_SeHJ, sheet_.totalTax);
  const int entry =
      sheet_.limitEntry >= 0 && sheet_.limitEntry < Combo_KPXE->count() ? sheet_.limitEntry : -1;
  if (Combo_KPXE->currentIndex() != entry) Combo_KPXE->setCurrentIndex(entry);
}

void TmainForm::FormCreate() {
  // 1-2. Amounts include tax until an import says otherwise; the buyer starts empty.
  sheet_.TaxInclusive = true;
  sheet_.buyerName.clear();
  sheet_.buyerTaxId.clear();
  sheet_.buyerAddressPhone.clear();
  sheet_.buyerBankAccount.clear();
  sheet_.reviewer.clear();
  sheet_.payee.clear();
  // 3-4. The stored settings and the dialogs' initial folders.
  const TStartFolders folders = LoadMainSettings(TIniFile::Load(environment_.settingsFile), sheet_,
                                                 environment_.desktopFolder);
  ReadFolder = folders.ReadFolder;
  WriteFolder = folders.WriteFolder;
  SheetToControls();
  // 5. The caption.
  setWindowTitle(QStringLiteral("Vantrel V") + Q(environment_.versionText));
  // 6. The update check runs on its own; nothing here waits for it or hears of its failures.
  try {
    updateChecker_->RunningVersion = Q(environment_.versionText);
    updateChecker_->InfoAddress = QUrl(Q(environment_.updateAddress));
    updateChecker_->CheckForUpdate();
  } catch (...) {
  }
  // 7. The catalogue; the connection opens at its first statement.
  catalogue_.SetDatabase(environment_.catalogueFile);
}

bool TmainForm::FormDestroy(std::string* error) {
  settingsWritten_ = true;
  try {
    TIniFile ini = TIniFile::Load(environment_.settingsFile);
    StoreMainSettings(ini, sheet_);
    ini.Save(environment_.settingsFile);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

void TmainForm::closeEvent(QCloseEvent* event) {
  // An action in progress (an import that repaints between rows) finishes first.
  if (busy_) {
    event->ignore();
    return;
  }
  std::string error;
  if (!settingsWritten_ && !FormDestroy(&error)) dialogs_->Error(error);
  event->accept();
}

void TmainForm::SetButtonsEnabled(bool enabled) {
  for (QPushButton* button :
       {Btn_import, Btn_Dir, btn_DRSP, Btn_Output, btn_help, btn_ZDFM, Btn_exit})
    button->setEnabled(enabled);
}

void TmainForm::RunAction(const std::function<void()>& action) {
  if (busy_) return;
  busy_ = true;
  SetButtonsEnabled(false);
  try {
    action();
  } catch (const std::exception& e) {
    SheetToControls();
    dialogs_->Error(e.what());
  } catch (...) {
    SheetToControls();
    dialogs_->Error("发生了未知的错误。");
  }
  SheetToControls();
  SetButtonsEnabled(true);
  busy_ = false;
}

void TmainForm::Btn_importClick() {
  RunAction([this] {
    TSalesListImport import(sheet_, *dialogs_, catalogue_,
                            environment_.salesListReaders.component
                                ? environment_.salesListReaders
                                : workbookReaders_.Readers(BusyWhileConverting(*this, *dialogs_)));
    import.ImportSalesList(ReadFolder);
  });
}

void TmainForm::Btn_OutputClick() {
  RunAction([this] { vantrel::ExportInvoiceFile(sheet_, *dialogs_, WriteFolder); });
}

void TmainForm::btn_DRSPClick() {
  RunAction([this] {
    TFileDialogRequest request;
    request.title = "打开 从开票软件导出的自定义商品清单";
    request.filter = "自定义商品文件(*.txt)|*.txt|所有文件 (*.*)|*.*";
    request.initialFolder = goodsFileFolder_;
    const std::optional<std::string> path = dialogs_->OpenFile(request);
    if (!path) return;
    goodsFileFolder_ = ExtractFilePath(*path);
    {
      // The window reads the file as it is made and is shown only when the file was accepted.
      TForm_shangpin window(*path, catalogue_.Database(), *dialogs_, this);
      if (window.FileAccepted() && environment_.showGoodsWindow)
        environment_.showGoodsWindow(window);
    }
    ListCatalogue(catalogue_, sheet_);
  });
}

void TmainForm::btn_ZDFMClick() {
  RunAction([this] { vantrel::AssignCodes(catalogue_, sheet_, *dialogs_); });
}

void TmainForm::Btn_DirClick() {
  RunAction([this] {
    const bool xlsx = dialogs_->Confirm(TQuestion::ExcelVersion,
                                        "请问这电脑上安装的Excel的版本是2007或更新的版本吗?");
    const std::string name = xlsx ? "开票清单模板.xlsx" : "开票清单模板.xls";
    if (templateFolder_.empty()) templateFolder_ = environment_.desktopFolder;
    TFileDialogRequest request;
    request.title = "复制模板";
    request.filter = "Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx";
    request.initialFolder = templateFolder_;
    request.fileName = name;
    // A name typed without extension gets the template's own, so the copy opens as what it is.
    request.defaultExt = xlsx ? "xlsx" : "xls";
    request.overwritePrompt = true;
    const std::optional<std::string> path = dialogs_->SaveFile(request);
    if (!path) return;
    templateFolder_ = ExtractFilePath(*path);
    // The results of the copy and of the open are not reported: a missing template leaves the
    // person with whatever file already stands at the chosen path.
    std::error_code ec;
    const std::filesystem::path source(environment_.resourceFolder + name);
    if (!std::filesystem::equivalent(source, *path, ec))
      std::filesystem::copy_file(source, *path, std::filesystem::copy_options::overwrite_existing,
                                 ec);
    if (environment_.openDocument) environment_.openDocument(*path, nullptr);
  });
}

void TmainForm::btn_helpClick() {
  RunAction([this] {
    const std::string help = environment_.resourceFolder + kHelpFile;
    // The desktop may answer after this handler has ended, even after the window has closed.
    QPointer<TmainForm> window(this);
    auto failed = [window, help] {
      if (window)
        window->dialogs_->Warning("无法打开操作说明。\r\n\r\n请用浏览器打开帮助文件：\r\n" + help);
    };
    if (environment_.openDocument)
      environment_.openDocument(help, failed);
    else
      failed();
  });
}

void TmainForm::Btn_exitClick() {
  close();
}

}  // namespace vantrel
