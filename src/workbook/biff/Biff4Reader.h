#pragma once
// TBiff4Reader: the plain BIFF4 worksheet, read by a simple loop of its own over the records of
// its one sheet, with the number formats of the file numbered after the workbook's own.

namespace vantrel {

class TBiffCellReader;
class TBiffFormulaReader;
class TBiffStyleReader;
class TBiffWorkbook;
struct TBiffInput;

class TBiff4Reader {
 public:
  TBiff4Reader(TBiffInput& in, TBiffWorkbook& workbook, TBiffCellReader& cells,
               TBiffFormulaReader& formulas, TBiffStyleReader& styles)
      : in_(in), wb_(workbook), cells_(cells), formulas_(formulas), styles_(styles) {}

  // Reads the sheet from the start of the stream to its EOF (or a record too long for BIFF4).
  void Read();

 private:
  TBiffInput& in_;
  TBiffWorkbook& wb_;
  TBiffCellReader& cells_;
  TBiffFormulaReader& formulas_;
  TBiffStyleReader& styles_;
};

}  // namespace vantrel
