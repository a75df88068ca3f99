/*
 * Puts the catalogue into the main window's grids. ListCatalogue fetches every catalogue row
 * ordered by custom code and copies six columns into the catalogue view. AssignCodesByName runs
 * one name lookup per invoice line and fills in the code and its name. AssignCodes asks first,
 * then wraps that walk in a batch update of the line table.
 */
#include "catalogue/CodeAssignment.h"

#include "base/TrimText.h"
#include "catalogue/CatalogueStatements.h"

namespace vantrel {

void ListCatalogue(TCatalogueDb& db, TInvoiceSheet& sheet) {
  TGridTable& view = sheet.CatalogueView;
  const TQueryResult result = db.Query(sql::kListCatalogue);
  TBatchUpdate batch(view);
  view.SetRowCount(static_cast<int>(result.rows.size()));
  // Each column is looked up by name once; a missing column gives -1 and then reads as empty text,
  // as NULL does.
  const int bm = result.ColumnIndex("BM"), mc = result.ColumnIndex("MC"),
            code = result.ColumnIndex("SSFLBM"), name = result.ColumnIndex("SSFLBMMC"),
            rate = result.ColumnIndex("SL");
  auto text = [&](size_t row, int col) {
    return col < 0 ? std::string() : result.rows[row][static_cast<size_t>(col)].value_or("");
  };
  for (size_t i = 0; i < result.rows.size(); ++i) {
    const int row = static_cast<int>(i);
    view.SetText(row, ccNumber, std::to_string(i + 1));
    view.SetText(row, ccBM, text(i, bm));
    view.SetText(row, ccMC, text(i, mc));
    view.SetText(row, ccSSFLBM, text(i, code));
    view.SetText(row, ccSSFLBMMC, text(i, name));
    view.SetText(row, ccSL, text(i, rate));
  }
  batch.End();
  view.FitColumns();
  view.Show();
}

int AssignCodesByName(TCatalogueDb& db, TInvoiceSheet& sheet) {
  TGridTable& lines = sheet.LineTable;
  int assigned = 0;
  for (int row = 0; row < lines.RowCount(); ++row) {
    const std::string name = TrimText(lines.Text(row, lcName));
    if (name.empty()) continue;
    // Any text in the code cell, valid or not, keeps the line as it is.
    if (!lines.Text(row, lcCode).empty()) continue;
    // The query has no order by, so which matching row comes first is left to the database.
    const TQueryResult found = db.Query(sql::kFindGoods, {name});
    if (found.rows.empty()) continue;
    lines.SetText(row, lcCode, found.Text(0, "SSFLBM"));
    lines.SetText(row, lcCodeName, found.Text(0, "SSFLBMMC"));
    ++assigned;
  }
  return assigned;
}

int AssignCodes(TCatalogueDb& db, TInvoiceSheet& sheet, TUserDialogs& dialogs) {
  if (!dialogs.Confirm(TQuestion::AssignCodes, "根据自定义商品库自动赋值税收分类编码？")) return 0;
  TGridTable& lines = sheet.LineTable;
  lines.Show();
  TBatchUpdate batch(lines);
  const int assigned = AssignCodesByName(db, sheet);
  batch.End();
  lines.FitColumns();
  return assigned;
}

}  // namespace vantrel
