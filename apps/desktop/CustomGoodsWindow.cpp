/*
 * Builds the custom-goods dialog. The constructor has TCustomGoodsImport load the file first, then
 * shows the staged records through a read-only table model behind a sort proxy. A check box writes
 * straight into the import's replaceSameName, and two buttons save or reject. The model holds a
 * reference to the import's records, so it shows the import's own rows rather than a snapshot.
 * Saving goes through the import, and the dialog closes only when the import reports success.
 */
#include "desktop/CustomGoodsWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "desktop/UiFont.h"

namespace vantrel {
namespace {

// The records of the file, read-only, field k in column k.
class TRecordsModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the records, not a copy, so the rows shown are the import's own.
  TRecordsModel(const std::vector<std::vector<std::string>>& records, QObject* parent)
      : QAbstractTableModel(parent), records_(records) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    // The column count comes from the fixed caption list, not from the records, so every record
    // shows the same columns.
    return parent.isValid() ? 0 : static_cast<int>(TCustomGoodsImport::kCaptions.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto& record = records_[static_cast<size_t>(index.row())];
    const auto col = static_cast<size_t>(index.column());
    // A record with fewer fields than captions yields an empty string for the missing columns.
    return col < record.size() ? QString::fromStdString(record[col]) : QString();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount({}))
      return QString::fromUtf8(TCustomGoodsImport::kCaptions[static_cast<size_t>(section)]);
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Items can be selected but never edited; the view also turns off its edit triggers.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  const std::vector<std::vector<std::string>>& records_;
};

}  // namespace

TForm_shangpin::TForm_shangpin(const std::string& path, const std::string& catalogue,
                               TUserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), import_(catalogue, dialogs) {
  setObjectName(QStringLiteral("Form_shangpin"));
  setFont(ChineseUiFont());
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Loading comes first, because the caption and the table below both read what the import holds
  // afterwards.
  accepted_ = import_.LoadCustomGoods(path);
  setWindowTitle(QString::fromStdString(import_.Caption()));

  // The list fills the upper part; sorting by a header is allowed, and the list starts in file
  // order (no column sorted).
  Grid_SP = new QTableView(this);
  Grid_SP->setObjectName(QStringLiteral("Grid_SP"));
  Grid_SP->setGeometry(0, 0, kClientWidth, kClientHeight - 48);
  auto* sorted = new QSortFilterProxyModel(Grid_SP);
  sorted->setSourceModel(new TRecordsModel(import_.Records(), sorted));
  Grid_SP->setModel(sorted);
  // Setting the sort indicator to -1 before enabling sorting keeps the initial file order.
  // Enabling sorting sorts at once by whatever indicator is shown.
  Grid_SP->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  Grid_SP->setSortingEnabled(true);
  Grid_SP->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid_SP->horizontalHeader()->setSectionsMovable(false);
  Grid_SP->verticalHeader()->setDefaultSectionSize(22);
  Grid_SP->setAlternatingRowColors(true);
  Grid_SP->resizeColumnsToContents();

  // The lower strip: replace-same-name check box and the two buttons.
  CheckBox_SP = new QCheckBox(QStringLiteral("覆盖相同名称的商品"), this);
  CheckBox_SP->setObjectName(QStringLiteral("CheckBox_SP"));
  CheckBox_SP->setToolTip(QStringLiteral("如有相同名称的商品，则覆盖并更新为最新的编码。"));
  CheckBox_SP->setChecked(true);
  QFont bold = CheckBox_SP->font();
  bold.setBold(true);
  CheckBox_SP->setFont(bold);
  QPalette red = CheckBox_SP->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  CheckBox_SP->setPalette(red);
  CheckBox_SP->setGeometry(20, kClientHeight - 38, 260, 28);
  // The import's flag is set to match the box's starting state because setChecked ran before the
  // connection, and toggled fires only on a change.
  import_.replaceSameName = true;
  connect(CheckBox_SP, &QCheckBox::toggled, this,
          [this](bool on) { import_.replaceSameName = on; });

  Btn_Save = new QPushButton(QStringLiteral("保存商品"), this);
  Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
  Btn_Save->setToolTip(QStringLiteral("保存自定义商品，以备自动赋码。"));
  Btn_Save->setGeometry(kClientWidth - 220, kClientHeight - 40, 96, 32);
  connect(Btn_Save, &QPushButton::clicked, this, &TForm_shangpin::Btn_SaveClick);

  Btn_cancel = new QPushButton(QStringLiteral("取消"), this);
  Btn_cancel->setObjectName(QStringLiteral("Btn_cancel"));
  Btn_cancel->setToolTip(QStringLiteral("取消并退出"));
  Btn_cancel->setGeometry(kClientWidth - 112, kClientHeight - 40, 96, 32);
  connect(Btn_cancel, &QPushButton::clicked, this, &TForm_shangpin::Btn_cancelClick);

  // Centres the window on the primary screen's available area; with no screen, the window stays
  // where Qt places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  // Rows staged before a failing statement stay staged; the person hears of the failure and
  // still sees what was read.
  if (accepted_ && import_.StagingError()) dialogs_.Error(*import_.StagingError());
}

void TForm_shangpin::Btn_SaveClick() {
  try {
    // Only a true result closes the window. A false result keeps it open, and an exception is
    // shown without closing, so the person can retry or cancel.
    if (import_.SaveToCatalogue()) accept();
  } catch (const std::exception& e) {
    dialogs_.Error(e.what());
  }
}

void TForm_shangpin::Btn_cancelClick() {
  reject();
}

}  // namespace vantrel
