/*
 * Adapts a TGridTable to Qt's table model. The model registers itself as the table's listener for
 * its lifetime and reads cells straight from the table. It turns the table's callbacks into a full
 * reset or into signals.
 */
#include "desktop/GridModel.h"

namespace vantrel {

TGridModel::TGridModel(TGridTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.RowCount()) {
  table_.SetListener(this);
}

TGridModel::~TGridModel() {
  table_.SetListener(nullptr);
}

int TGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.ColCount();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
  const int row = index.row(), col = index.column();
  // Checks the table itself, because it may have shrunk since the last reset while rows_ still
  // reports more rows.
  if (!index.isValid() || row >= table_.RowCount() || col >= table_.ColCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(table_.DisplayText(row, col));
    case SortRole:
      // Integers sort by value through stoll, so 10 comes after 9 rather than before it. A null
      // integer cell falls through to text, and currency sorts by its unit count.
      if (table_.Kind(col) == TColumnKind::Integer && !table_.IsNull(row, col))
        return QVariant::fromValue(std::stoll(table_.Text(row, col)));
      if (table_.Kind(col) == TColumnKind::Currency)
        return QVariant::fromValue(static_cast<qlonglong>(table_.CurrencyUnits(row, col)));
      return QString::fromStdString(table_.Text(row, col));
    case Qt::TextAlignmentRole:
      // Every non-text column is right-aligned.
      if (table_.Kind(col) != TColumnKind::Text)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < table_.ColCount())
    return QString::fromStdString(table_.Caption(section));
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
  // Cells can be selected (and copied) but never edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TGridModel::GridChanged() {
  beginResetModel();
  rows_ = table_.RowCount();
  endResetModel();
}

void TGridModel::GridFitColumns() {
  emit FitColumnsRequested();
}

void TGridModel::GridShow() {
  emit ShowRequested();
}

}  // namespace vantrel
