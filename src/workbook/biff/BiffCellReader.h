#pragma once
// TBiffCellReader: the cell records of a worksheet substream (blanks, numbers, labels,
// shared-string labels, booleans and errors, BIFF2 cells), the sheet's declared area and its
// rows, into the cell store of the current worksheet.

#include <cstdint>

namespace vantrel {

class TSharedStringTable;
class TWorksheetData;
class TXLSCellStore;
struct TBiffInput;

class TBiffCellReader {
 public:
  TBiffCellReader(TBiffInput& in, const TSharedStringTable& strings) : in_(in), strings_(strings) {}

  // The worksheet whose records come next.
  void BeginSheet(TWorksheetData& sheet);
  // The cell store of the current worksheet; null before the first worksheet.
  TXLSCellStore* Cells() const { return cells_; }

  // True when a cell at the column can be stored; draws the cost of a row rebuild (a cell left
  // of the row's last one) from the work budget.
  bool CanStore(int col, int row);

  void Dimensions();
  void Row();
  void Blank();
  void MulBlank();
  void Number();
  void Rk();
  void MulRk();
  void Label();
  void LabelBiff4();  // the plain BIFF4 worksheet's LABEL: always 8-bit text
  void LabelSst();
  void BoolErr();
  void Biff2Cell();

 private:
  TBiffInput& in_;
  const TSharedStringTable& strings_;
  TWorksheetData* sheet_ = nullptr;
  TXLSCellStore* cells_ = nullptr;
};

}  // namespace vantrel
