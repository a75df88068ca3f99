#include "desktop/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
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
#include "invoice/InvoicePlan.h"
#include "invoice/MainSettings.h"
#include "invoice/ProgramPaths.h"
#include "invoicefile/EInvoiceExport.h"
#include "invoicefile/InvoiceExport.h"

namespace vantrel {
namespace {

constexpr const char* kHelpFile = "Vantrel操作说明.html";

// The invoice group below the top band: its three framed groups stand in a band of this height,
// the grid below them, the status bar at the bottom.
constexpr int kTopBandHeight = 105;
constexpr int kGroupTop = 20;
constexpr int kGroupHeight = 214;
constexpr int kGridTop = kGroupTop + kGroupHeight + 6;
constexpr int kStatusHeight = 22;
constexpr int kFieldHeight = 24;

// The y of row `row` of `rows` fields spread evenly over a framed group's height.
int SpreadRow(int row, int rows) {
  const int room = kGroupHeight - kGroupTop - 8;
  const int gap = (room - rows * kFieldHeight) / (rows + 1);
  return kGroupTop - 2 + gap + row * (kFieldHeight + gap);
}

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

// The label of a field in one of the framed groups, right-aligned on the field's left.
QLabel* MakeLabel(QWidget* group, QWidget* field, const char* label, int y, int labelWidth) {
  auto* caption = new QLabel(QString::fromUtf8(label), group);
  caption->setObjectName(QStringLiteral("Label_") + field->objectName().section('_', 1));
  caption->setGeometry(10, y, labelWidth, kFieldHeight);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  caption->setBuddy(field);
  return caption;
}

// A labelled field in one of the framed groups: label on the left, field on the right.
QLineEdit* MakeField(QWidget* group, const char* name, const char* label, int maxLength, int y,
                     int labelWidth, int fieldWidth) {
  auto* edit = MakeEdit(group, name, maxLength, QRect(10 + labelWidth, y, fieldWidth, 24));
  MakeLabel(group, edit, label, y, labelWidth);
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
  // The first size is the smallest that holds every control; more room goes to the grid.
  setMinimumSize(kClientWidth, kClientHeight);
  resize(kClientWidth, kClientHeight);
  setWindowFlags(Qt::Window);
  BuildTopBand();
  BuildInvoiceGroup();
  FollowSize();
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
  // The grid's views and models read the sheet's tables, which are members: they go first, so a
  // window destroyed while shown never repaints from tables already gone.
  delete GroupBox_FPXX;
  for (TGridModel* model : {lineModel_, catalogueModel_, planModel_}) delete model;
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
  // Second row: the two exports (the invoice file, the e-invoice batch workbook), the written
  // file's path, help, code assignment, exit. The path ends where the workbook's path ends.
  Btn_Output =
      MakeButton(this, "Btn_Output", "生成开票文件",
                 "生成可在开票系统中导入的销货清单开票文件（XML格式）。", {12, 60, 112, 32});
  Btn_EInvoice =
      MakeButton(this, "Btn_EInvoice", "生成数电批量开票表",
                 "生成可在电子发票服务平台批量导入开具数电发票的Excel表（按平台的批量开票模板）。",
                 {130, 60, 140, 32});
  Edit_XMLFilename = MakeEdit(this, "Edit_XMLFilename", 0, {280, 63, 595 - 280, 26});
  btn_help = MakeButton(this, "btn_help", "操作说明", "查阅软件的操作说明", {605, 60, 96, 32});
  btn_ZDFM = MakeButton(this, "btn_ZDFM", "自动赋码", "根据商品名称自动赋值税收分类编码",
                        {709, 60, 96, 32});
  Btn_exit = MakeButton(this, "Btn_exit", "退出", "退出软件", {813, 60, 96, 32});

  connect(Btn_import, &QPushButton::clicked, this, &TmainForm::Btn_importClick);
  connect(Btn_Dir, &QPushButton::clicked, this, &TmainForm::Btn_DirClick);
  connect(btn_DRSP, &QPushButton::clicked, this, &TmainForm::btn_DRSPClick);
  connect(Btn_Output, &QPushButton::clicked, this, &TmainForm::Btn_OutputClick);
  connect(Btn_EInvoice, &QPushButton::clicked, this, &TmainForm::Btn_EInvoiceClick);
  connect(btn_help, &QPushButton::clicked, this, &TmainForm::btn_helpClick);
  connect(btn_ZDFM, &QPushButton::clicked, this, &TmainForm::btn_ZDFMClick);
  connect(Btn_exit, &QPushButton::clicked, this, &TmainForm::Btn_exitClick);
}

void TmainForm::BuildInvoiceGroup() {
  auto* invoice = new QGroupBox(QStringLiteral("发 票 信 息"), this);
  invoice->setObjectName(QStringLiteral("GroupBox_FPXX"));
  GroupBox_FPXX = invoice;

  // The band of three framed groups; the fields of the buyer and the totals are spread over the
  // band's height, the invoice settings fill it row by row.
  auto* buyer = new QGroupBox(QStringLiteral("购货单位"), invoice);
  buyer->setObjectName(QStringLiteral("GroupBox_GHDW"));
  buyer->setGeometry(8, kGroupTop, 404, kGroupHeight);
  Edit_GFMC = MakeField(buyer, "Edit_GFMC", "名        称：", fieldlen::kBuyerName, SpreadRow(0, 4),
                        96, 286);
  Edit_GFSH = MakeField(buyer, "Edit_GFSH", "纳税人识别号：", fieldlen::kBuyerTaxId,
                        SpreadRow(1, 4), 96, 286);
  Edit_GFDZDH = MakeField(buyer, "Edit_GFDZDH", "地 址、电 话：", fieldlen::kBuyerAddressPhone,
                          SpreadRow(2, 4), 96, 286);
  Edit_YHZH = MakeField(buyer, "Edit_YHZH", "开户行及账号：", fieldlen::kBuyerBankAccount,
                        SpreadRow(3, 4), 96, 286);

  BuildSettingsGroup(invoice);

  auto* totals = new QGroupBox(QStringLiteral("发票金额、税额"), invoice);
  totals->setObjectName(QStringLiteral("GroupBox_JESE"));
  totals->setGeometry(682, kGroupTop, 218, kGroupHeight);
  Edit_JeHJ = MakeField(totals, "Edit_JeHJ", "含税金额：", 0, SpreadRow(0, 3), 84, 112);
  Edit_JeBhsHJ = MakeField(totals, "Edit_JeBhsHJ", "不含税金额：", 0, SpreadRow(1, 3), 84, 112);
  Edit_SeHJ = MakeField(totals, "Edit_SeHJ", "税额：", 0, SpreadRow(2, 3), 84, 112);
  for (QLineEdit* total : {Edit_JeHJ, Edit_JeBhsHJ, Edit_SeHJ})
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The grid: the invoice lines, the catalogue view and the planned invoices on three tabs.
  Grid = new QTabWidget(invoice);
  Grid->setObjectName(QStringLiteral("Grid"));
  lineModel_ = new TGridModel(sheet_.LineTable, this);
  catalogueModel_ = new TGridModel(sheet_.CatalogueView, this);
  planModel_ = new TGridModel(sheet_.PlanView, this);
  Grid_XHQD = BuildGridView(lineModel_, true, "Grid_XHQD");
  Grid_ZDYSP = BuildGridView(catalogueModel_, false, "Grid_ZDYSP");
  Grid_CFJG = BuildGridView(planModel_, false, "Grid_CFJG");
  Grid->addTab(Grid_XHQD, QStringLiteral("开票销货清单"));
  Grid->addTab(Grid_ZDYSP, QStringLiteral("自定义商品信息"));
  Grid->addTab(Grid_CFJG, QStringLiteral("拆分结果"));

  // The status bar: three panels of 350 pixels, 120 pixels centred, and the rest.
  StatusBar = new QStatusBar(invoice);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(StatusBar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFrameShape(QFrame::StyledPanel);
    if (i == 0) panel->setFixedWidth(350);
    if (i == 1) {
      panel->setFixedWidth(120);
      panel->setAlignment(Qt::AlignCenter);
    }
    StatusBar->addWidget(panel, i == 2 ? 1 : 0);
  }
}

void TmainForm::BuildSettingsGroup(QWidget* invoice) {
  auto* settings = new QGroupBox(QStringLiteral("开票设置"), invoice);
  settings->setObjectName(QStringLiteral("GroupBox_KPSZ"));
  settings->setGeometry(420, kGroupTop, 254, kGroupHeight);
  constexpr int labelWidth = 108;
  constexpr int fieldWidth = 124;
  constexpr int fieldX = 10 + labelWidth;
  auto row = [](int n) { return kGroupTop + n * 27; };

  Edit_FHR = MakeField(settings, "Edit_FHR", "复核人：", fieldlen::kReviewer, row(0), labelWidth,
                       fieldWidth);
  Edit_SKR =
      MakeField(settings, "Edit_SKR", "收款人：", fieldlen::kPayee, row(1), labelWidth, fieldWidth);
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
  Combo_KPXE->setGeometry(fieldX, row(2), fieldWidth, kFieldHeight);
  MakeLabel(settings, Combo_KPXE, "不含税开票限额：", row(2), labelWidth);
  Edit_SPBMBBH = MakeField(settings, "Edit_SPBMBBH", "商品编码版本：", fieldlen::kCodeVersion,
                           row(3), labelWidth, fieldWidth);
  Edit_SPBMBBH->setAlignment(Qt::AlignCenter);

  // The kind of invoice the e-invoice batch workbook asks for.
  Combo_FPLX = new QComboBox(settings);
  Combo_FPLX->setObjectName(QStringLiteral("Combo_FPLX"));
  Combo_FPLX->setEditable(false);
  Combo_FPLX->addItems({QStringLiteral("普通发票"), QStringLiteral("增值税专用发票")});
  Combo_FPLX->setToolTip(QStringLiteral("数电批量开票表中开具的发票种类"));
  Combo_FPLX->setGeometry(fieldX, row(4), fieldWidth, kFieldHeight);
  MakeLabel(settings, Combo_FPLX, "发票类型：", row(4), labelWidth);

  // Invoicing by the rules, and the most lines one of its invoices may hold.
  Check_KPGZ = new QCheckBox(QStringLiteral("按开票规则拆分和检查"), settings);
  Check_KPGZ->setObjectName(QStringLiteral("Check_KPGZ"));
  Check_KPGZ->setToolTip(QStringLiteral(
      "按开票限额和每张最多行数把销货清单拆成几张发票，金额精确到分，生成前先检查全部内容。"));
  Check_KPGZ->setGeometry(24, row(5), 218, kFieldHeight);
  Edit_MAXHS = new QSpinBox(settings);
  Edit_MAXHS->setObjectName(QStringLiteral("Edit_MAXHS"));
  Edit_MAXHS->setRange(0, kMaxLinesPerInvoiceLimit);
  Edit_MAXHS->setSpecialValueText(QStringLiteral("不限"));
  Edit_MAXHS->setAlignment(Qt::AlignCenter);
  // A typed number counts once it is complete (Enter or leaving the field), not at each digit.
  Edit_MAXHS->setKeyboardTracking(false);
  Edit_MAXHS->setToolTip(
      QStringLiteral("每张发票最多的商品行数，0为不限；不带销货清单的纸质发票宜填8。"));
  Edit_MAXHS->setGeometry(fieldX, row(6), fieldWidth, kFieldHeight);
  MakeLabel(settings, Edit_MAXHS, "每张最多行数：", row(6), labelWidth);
}

void TmainForm::FollowSize() {
  GroupBox_FPXX->setGeometry(6, kTopBandHeight, width() - 12, height() - kTopBandHeight - 4);
  const int inner = GroupBox_FPXX->width() - 16;
  const int bottom = GroupBox_FPXX->height();
  Grid->setGeometry(8, kGridTop, inner, bottom - kGridTop - kStatusHeight - 8);
  StatusBar->setGeometry(8, bottom - kStatusHeight - 6, inner, kStatusHeight);
}

void TmainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (GroupBox_FPXX) FollowSize();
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
  connect(Combo_KPXE, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (sheet_.limitEntry == index) return;
    sheet_.limitEntry = index;
    PlanSettingChanged();
  });
  connect(Combo_FPLX, &QComboBox::currentIndexChanged, this,
          [this](int index) { sheet_.specialInvoice = index == 1; });
  connect(Check_KPGZ, &QCheckBox::toggled, this, [this](bool on) {
    if (sheet_.splitByRules == on) return;
    sheet_.splitByRules = on;
    PlanSettingChanged();
  });
  connect(Edit_MAXHS, &QSpinBox::valueChanged, this, [this](int lines) {
    if (sheet_.maxLinesPerInvoice == lines) return;
    sheet_.maxLinesPerInvoice = lines;
    PlanSettingChanged();
  });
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
  const int type = sheet_.specialInvoice ? 1 : 0;
  if (Combo_FPLX->currentIndex() != type) Combo_FPLX->setCurrentIndex(type);
  if (Check_KPGZ->isChecked() != sheet_.splitByRules) Check_KPGZ->setChecked(sheet_.splitByRules);
  if (Edit_MAXHS->value() != sheet_.maxLinesPerInvoice)
    Edit_MAXHS->setValue(sheet_.maxLinesPerInvoice);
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
       {Btn_import, Btn_Dir, btn_DRSP, Btn_Output, Btn_EInvoice, btn_help, btn_ZDFM, Btn_exit})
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
    // Whatever way the import ends, its totals are kept and the plan follows the new lines.
    auto afterImport = [this] {
      importTotals_ = {sheet_.totalInclusive, sheet_.totalExclusive, sheet_.totalTax};
      RefreshPlan();
    };
    try {
      import.ImportSalesList(ReadFolder);
    } catch (...) {
      // The import's own failure is the one to report.
      try {
        afterImport();
      } catch (...) {
      }
      throw;
    }
    afterImport();
  });
}

void TmainForm::PlanSettingChanged() {
  // During an action (an import repainting between rows) the action's end refreshes the plan.
  if (!busy_) RunAction([this] { RefreshPlan(); });
}

void TmainForm::RefreshPlan() {
  if (sheet_.splitByRules && sheet_.importEndedNormally) {
    const TInvoicePlan plan =
        BuildInvoicePlan(sheet_, {sheet_.maxLinesPerInvoice, sheet_.documentPrefix});
    ShowPlan(plan, sheet_);
    return;
  }
  sheet_.PlanView.SetRowCount(0);
  sheet_.totalInclusive = importTotals_.inclusive;
  sheet_.totalExclusive = importTotals_.exclusive;
  sheet_.totalTax = importTotals_.tax;
}

void TmainForm::Btn_OutputClick() {
  RunAction([this] { vantrel::ExportInvoiceFile(sheet_, *dialogs_, WriteFolder); });
}

void TmainForm::Btn_EInvoiceClick() {
  RunAction([this] { vantrel::ExportEInvoiceWorkbook(sheet_, *dialogs_, WriteFolder); });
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
