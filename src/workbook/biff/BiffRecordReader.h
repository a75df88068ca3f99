#pragma once
// TBiffRecordReader: the record loop of an .xls read. It walks the substreams (the workbook
// globals, then one per sheet, each from its BOF to its EOF), reads the globals of the workbook
// (sheet list, encryption, code page, drawing group) and hands every other record to the part
// that reads its subject: cells (TBiffCellReader), formulas (TBiffFormulaReader), the
// shared-string table (TBiffSstReader), styles (TBiffStyleReader). A plain BIFF4 worksheet is
// read by TBiff4Reader.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/Stream.h"
#include "workbook/biff/BiffCellReader.h"
#include "workbook/biff/BiffFormulaReader.h"
#include "workbook/biff/BiffInput.h"
#include "workbook/biff/BiffSstReader.h"
#include "workbook/biff/BiffStyleReader.h"

namespace vantrel {

class TBiffWorkbook;

class TBiffRecordReader {
 public:
  explicit TBiffRecordReader(TBiffWorkbook& workbook);
  ~TBiffRecordReader();

  // Reads the file in `source`, from its position to its end.
  void Read(TStream& source);

 private:
  struct TSheetName {
    std::string name;
    int visibility;
  };

  void RunLoop();
  bool HandleRecord();  // false ends the loop

  // Substreams.
  bool HandleBof();
  bool HandleEof();
  void SkipSubstream();  // a chart substream up to and including its EOF

  // Globals.
  void HandleBoundSheet();
  void HandleFilePass();
  void HandleDrawingGroup();
  void NameSheet(int index, const std::string& name, int visibility);
  static std::u16string FoldedSheetName(const std::string& name);
  [[noreturn]] void Error(uint16_t number, const std::string& text) const;

  TBiffWorkbook& wb_;
  TBiffInput in_;
  TBiffCellReader cells_;
  TBiffFormulaReader formulas_;
  TBiffSstReader sst_;
  TBiffStyleReader styles_;
  int recordNumber_ = 0;
  int sheetIndex_ = -1;
  int substreamIndex_ = -1;
  bool inWorksheet_ = false;
  bool sawBof_ = false;
  bool viewSkip_ = false;
  std::vector<TSheetName> sheetNames_;
  std::unordered_map<std::u16string, int> sheetNamesGiven_;  // folded name -> sheet index
};

}  // namespace vantrel
