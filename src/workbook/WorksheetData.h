#pragma once
// The worksheets of the in-memory workbook: each has a position, a sheet id, a name, a declared
// used area and its cell store. All worksheets share the workbook's shared-string table.

#include <memory>
#include <string>
#include <vector>

#include "workbook/CellStore.h"

namespace vantrel {

class TSharedStringTable;

class TWorksheetData {
 public:
  TWorksheetData(int index, int sheetId, TSharedStringTable* strings);

  int Index() const { return index_; }
  int SheetId() const { return sheetId_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The used area as the file declares it; all -1 until a reader sets it.
  void SetDimension(int firstRow, int lastRow, int firstCol, int lastCol);
  int DeclaredFirstRow() const { return firstRow_; }
  int DeclaredLastRow() const { return lastRow_; }
  int DeclaredFirstCol() const { return firstCol_; }
  int DeclaredLastCol() const { return lastCol_; }

  // The last row / column the sheet answers: the larger of the declared area and the extent of
  // the cells actually stored, so a file that declares too small an area (WPS Office writes
  // "A1") loses no lines. -1 when neither exists.
  int LastRow() const;
  int LastCol() const;

  TXLSCellStore& Cells() { return cells_; }
  const TXLSCellStore& Cells() const { return cells_; }
  std::string AsString(int col, int row) const { return cells_.AsString(col, row); }

 private:
  int index_;
  int sheetId_;
  std::string name_;
  int firstRow_ = -1, lastRow_ = -1, firstCol_ = -1, lastCol_ = -1;
  TXLSCellStore cells_;
};

class TWorksheetDataList {
 public:
  explicit TWorksheetDataList(TSharedStringTable* strings) : strings_(strings) {}

  // A new empty worksheet at the end; sheetId -1 means Count() + 1.
  TWorksheetData& AddWorksheet(int sheetId = -1);
  TWorksheetData& WorksheetData(int index);  // "List index out of bounds (%d)" when outside
  const TWorksheetData& WorksheetData(int index) const;
  int Count() const { return static_cast<int>(sheets_.size()); }
  void Clear() { sheets_.clear(); }

 private:
  TSharedStringTable* strings_;
  std::vector<std::unique_ptr<TWorksheetData>> sheets_;
};

}  // namespace vantrel
