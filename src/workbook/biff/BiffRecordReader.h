#pragma once
// TBiffRecordReader: the record loop of an .xls read. It walks the substreams (the workbook
// globals, then one per sheet, each from its BOF to its EOF), hands every record to its handler and
// keeps the state that runs across records: the current worksheet, the sheet-name list, the
// shared formulas and the current array formula of the substream.
//
// The handlers are spread over several files by subject: the loop and the globals here
// (BiffRecordReader.cpp), cells (BiffCellRecords.cpp), formulas (BiffFormulaRecords.cpp), the
// shared-string table (BiffSstReader.cpp), style records (BiffStyleRecords.cpp) and the plain BIFF4
// worksheet (Biff4Reader.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/TextCodec.h"
#include "workbook/ExcelVersion.h"
#include "workbook/biff/BiffStream.h"

namespace vantrel {

class TBiffWorkbook;
class TStyleSheet;
class TSharedStringTable;
class TWorksheetData;
class TXLSCellStore;
struct TXLSFormulaHelper;

class TBiffRecordReader {
 public:
  explicit TBiffRecordReader(TBiffWorkbook& workbook);
  ~TBiffRecordReader();

  // Reads the named file, or `data` when given (the whole file in memory).
  void Read(const std::string& fileName, std::vector<uint8_t>* data);

 private:
  struct TSharedFormula {
    int firstRow, lastRow, firstCol, lastCol;
    std::string tokens;
    int reach;  // the largest last row of this entry and every entry before it
  };
  struct TSheetName {
    std::string name;
    int visibility;
  };

  // The loop and the globals.
  void RunLoop();
  bool HandleRecord();  // false ends the loop
  void ReadRecordBody();
  void ClearAfter(size_t got);
  bool HandleBof();
  bool HandleEof();
  void SkipSubstream();  // a chart substream up to and including its EOF
  void HandleBoundSheet();
  void HandleFilePass();
  void HandleCodePage();
  void HandleDrawingGroup();
  void NameSheet(int index, const std::string& name, int visibility);
  static std::u16string FoldedSheetName(const std::string& name);

  // Cells.
  void HandleDimensions();
  void HandleRow();
  void HandleBlank();
  void HandleMulBlank();
  void HandleNumber();
  void HandleRk();
  void HandleMulRk();
  void HandleLabel();
  void HandleLabelSst();
  void HandleBoolErr();
  void HandleBiff2Cell();

  // Formulas.
  void HandleFormula();
  void HandleBiff2Formula();
  bool ReadStringResult(std::string& text);  // false when no STRING record follows
  void AddSharedFormula(const std::vector<uint8_t>& body);
  const TSharedFormula* FindSharedFormula(int row, int col);
  void ReadCachedSpecial(const uint8_t* value, TXLSFormulaHelper& f);
  void ReadNextRecord(std::vector<uint8_t>& body, uint16_t& id);

  // Shared strings and styles.
  void ReadSst();
  void HandleFont();
  void HandleFont34();
  void HandleFormat();
  void HandleXf();
  void HandleXf34();
  void HandleStyle();
  void HandlePalette();

  // The plain BIFF4 worksheet.
  void ReadBiff4();

  // Helpers.
  TXLSCellStore* Cells() const { return cells_; }
  // True when a cell at the column can be stored; draws the cost of a row rebuild (a cell left
  // of the row's last one) from the work budget.
  bool CanStore(int col, int row);
  // Work that grows faster than the file (row rebuilds, shared-formula lookups, and the tokens
  // those copy) is drawn from budgets that follow the size of the workbook stream; a file that
  // needs more fails with a clear message instead of running for hours or filling the memory.
  void Spend(size_t& budget, size_t units, const char* what);
  uint16_t U16(size_t at) const;
  uint32_t U32(size_t at) const;
  double F64(size_t at) const;
  // Text of 8-bit characters: BIFF8 bytes are Latin-1, earlier versions use the file's code page.
  void Append8(const uint8_t* bytes, size_t count, std::string& out);
  // A string of `count` characters at `at` whose flags byte says 8-bit or UTF-16; clipped to the
  // record's length.
  std::string StringAt(size_t at, size_t count, bool utf16) const;
  std::string Text8At(size_t at, size_t count);
  [[noreturn]] void Error(uint16_t number, const std::string& text) const;

  TBiffWorkbook& wb_;
  TSharedStringTable& strings_;
  TStyleSheet& styles_;
  TXLSStream stream_;
  TExcelVersion version_ = xvNone;
  size_t maxRecord_ = 2080;
  // Room after every body for the fixed fields a handler reads from a record that is too short.
  static constexpr size_t kBodySlack = 64;
  std::vector<uint8_t> body_;
  size_t bodyDirty_ = 0;        // body_ is zero from here on
  std::vector<uint8_t> extra_;  // records a handler reads ahead (STRING, ARRAY, SHRFMLA)
  uint16_t id_ = 0;
  uint16_t length_ = 0;
  int recordNumber_ = 0;
  size_t workLeft_ = 0;    // row rebuilds and shared-formula lookups
  size_t copiesLeft_ = 0;  // token bytes copied from shared formulas
  int sheetIndex_ = -1;
  int substreamIndex_ = -1;
  bool inWorksheet_ = false;
  bool sawBof_ = false;
  bool viewSkip_ = false;
  std::vector<TSheetName> sheetNames_;
  std::unordered_map<std::u16string, int> sheetNamesGiven_;  // folded name -> sheet index
  TWorksheetData* sheet_ = nullptr;
  TXLSCellStore* cells_ = nullptr;
  std::vector<TSharedFormula> sharedFormulas_;
  std::optional<std::vector<uint8_t>> array_;
  int codePage_ = 1252;
  std::unique_ptr<TTextDecoder> decoder_;
  bool decoderFailed_ = false;
  // The BIFF4 road's number-format list and the id offset it was added at.
  std::vector<std::string> biff4Formats_;
  int biff4FormatOffset_ = 0;
  bool biff4FormatsAdded_ = false;
};

}  // namespace vantrel
