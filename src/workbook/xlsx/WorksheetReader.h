#pragma once
// Reading one worksheet part into its cell store: every cell is converted and stored the moment
// its element ends, every row's attributes when the row ends. Afterwards the sheet's used area is
// set from its dimension element and the parts the sheet names (tables, drawing with its images
// and charts, legacy drawing, pivot tables, comments) are read, so that a missing or malformed one
// fails the read.

#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/xlsx/CellReference.h"

namespace vantrel {

class TOPC_XLSX;
class TWorkbookData;
class TWorksheetData;
class TXLSErrorManager;
class TCT_Cell;
class TCT_Row;

// How the reader classifies the formula cells it stores.
enum TXlsxFormulaKind : uint8_t {
  fkNormal = 0,
  fkArray = 1,
  fkDataTable = 2,
  fkArrayMember = 3,
  fkTableMember = 4,
};

class TXlsxWorksheetReader {
 public:
  TXlsxWorksheetReader(TOPC_XLSX& package, TWorkbookData& workbook)
      : package_(package), workbook_(workbook) {}

  // Reads the worksheet that the workbook's relationship `id` names ("Can not find worksheet in
  // OPC" when there is none).
  void ReadWorksheet(const std::string& id, TWorksheetData& sheet);
  // Reads a chart sheet: its part and its drawing; it has no cells.
  void ReadChartsheet(const std::string& id);

 private:
  struct TSharedFormula {
    int col = 0, row = 0;
    TCellArea area;
    std::string text;
  };
  struct TFormulaArea {
    TCellArea area;
    bool dataTable = false;
    int masterCol = 0, masterRow = 0;
  };

  static void CellEndedCallback(void* user, TCT_Cell& cell);
  static void RowEndedCallback(void* user, TCT_Row& row);
  void CellEnded(TCT_Cell& cell);
  // Counts the cost of a cell that lands inside the columns its row already covers: the store
  // then rebuilds the whole row. Fails once a sheet's cells have cost far more than cells in
  // order ever do.
  void CountOutOfOrder(int col, int row);
  // The registered array or data-table area that holds the cell, if any.
  const TFormulaArea* AreaOf(int col, int row);
  void RowEnded(TCT_Row& row);
  void StoreFormulaCell(TCT_Cell& cell, int col, int row);
  void StoreAreaMember(TCT_Cell& cell, int col, int row, const TFormulaArea& area);
  // The cached result of a formula cell, by the cell's type, into the pending formula.
  void SetCachedResult(TCT_Cell& cell);
  void ReadSheetParts(const std::vector<std::string>& tables,
                      const std::vector<std::string>& drawings,
                      const std::vector<std::string>& legacyDrawings);
  void ReadDrawing(const std::string& id);

  TOPC_XLSX& package_;
  TWorkbookData& workbook_;
  TWorksheetData* sheet_ = nullptr;
  TCT_Row* row_ = nullptr;  // the row element being read

  // Formula bookkeeping of the sheet being read.
  std::unordered_map<int, TSharedFormula> sharedFormulas_;
  std::vector<TFormulaArea> areas_;
  // Work spent on looking cells up among the areas; past a bound, areas are no longer kept.
  uint64_t areaChecks_ = 0;
  bool areasGivenUp_ = false;
  // Cells stored in the sheet, and the row columns rebuilt for cells stored out of order.
  uint64_t cellsStored_ = 0;
  uint64_t rebuiltColumns_ = 0;

  // Positions for rows and cells that do not state them.
  int nextRow_ = 0;
  int lastCol_ = -1;
  int lastCellRow_ = -1;
};

}  // namespace vantrel
