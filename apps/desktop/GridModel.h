#pragma once
// Shows one table of the invoice sheet (the line table or the catalogue view) in a Qt view. The
// model is the table's listener: a change resets the view once (after a batch update, once per
// batch), and the table's "fit columns" and "show" requests are passed on as signals.

#include <QAbstractTableModel>

#include "invoice/GridTable.h"

namespace vantrel {

class TGridModel : public QAbstractTableModel, public TGridListener {
  Q_OBJECT

 public:
  // The role that sorts: integers by value, everything else by text.
  static constexpr int SortRole = Qt::UserRole;

  explicit TGridModel(TGridTable& table, QObject* parent = nullptr);
  ~TGridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void GridChanged() override;
  void GridFitColumns() override;
  void GridShow() override;

 signals:
  void FitColumnsRequested();
  void ShowRequested();

 private:
  TGridTable& table_;
  // The row count the view was last told; inside a batch the table may already differ, so every
  // read checks the table itself.
  int rows_ = 0;
};

}  // namespace vantrel
