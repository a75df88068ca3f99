#pragma once
// The compact cell store of one worksheet.
//
// Rows are grouped in blocks of 256; each block keeps all its rows in one byte buffer with a
// table of 256 row offsets (-1 = absent). A row is a 16-byte header followed by its cell vector:
//
//   header  u32 vector length | u16 covered columns (last column + 1) | u32 offset of the last
//           group in the vector (kNoGroup when none) | attributes: u8 flags, u16 style,
//           u8 outline level, u16 height in twips
//   vector  groups from column 0 on:
//           gap      one byte 0x80 + n skips n (1..127) empty columns
//           fixed    count c (1..127), kind byte k (< 0x80), then c values of the kind's size
//           variable count 1, kind byte k | 0x80, u32 length L, L bytes (formula cells)
//
// The kind byte's low five bits are the cell kind (TCellKind); bit 0x40 means every value
// starts with the cell's 16-bit style. Appending cells left to right never rebuilds a row;
// writing inside the covered columns decodes and re-encodes that row.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TSharedStringTable;

enum TCellKind : uint8_t {
  ckNone = 0,
  ckBlank = 1,
  ckInt8 = 2,
  ckInt16 = 3,
  ckInt32 = 4,
  ckHundredths = 5,
  ckTenThousandths = 6,
  ckSingle = 7,
  ckDouble = 8,
  ckString16 = 9,
  ckString32 = 10,
  ckBoolean = 11,
  ckError = 12,
  ckFormulaNumber = 20,
  ckFormulaString = 21,
  ckFormulaBoolean = 22,
  ckFormulaError = 23,
};

// Error codes of error cells and error results.
enum TCellError : uint8_t {
  ceError = 0,  // "_ERROR_ERROR_"
  ceNull = 1,
  ceDiv0 = 2,
  ceValue = 3,
  ceRef = 4,
  ceName = 5,
  ceNum = 6,
  ceNA = 7,
  ceGettingData = 8,
};

// Kinds whose value is a number: the compacted numbers and numeric formula results.
constexpr bool IsNumberKind(uint8_t kind) {
  return (kind >= ckInt8 && kind <= ckDouble) || kind == ckFormulaNumber;
}

const char* ErrorText(uint8_t code);             // "#DIV/0!"; unknown codes give "_ERROR_ERROR_"
uint8_t ErrorCodeFromXls(uint8_t xlsErrorByte);  // 0x07 -> ceDiv0; unknown bytes give ceError
int ErrorCodeFromText(std::string_view text);    // "#N/A" -> ceNA; -1 when not an error text

// Row attribute flags.
constexpr uint8_t kRowHidden = 1;
constexpr uint8_t kRowCustomHeight = 2;
constexpr uint8_t kRowCollapsed = 4;
constexpr uint8_t kRowThickTop = 8;
constexpr uint8_t kRowThickBottom = 0x10;
constexpr uint8_t kRowPhonetic = 0x20;

// The height of a row that the file gives none, in twips.
constexpr uint16_t kDefaultRowHeight = 300;

struct TRowAttributes {
  uint8_t flags = 0;
  uint16_t style = 0;
  uint8_t outlineLevel = 0;
  uint16_t height = kDefaultRowHeight;  // twips
  bool operator==(const TRowAttributes&) const = default;
};

// Cached result kinds of a formula cell.
enum class TFormulaResultKind : uint8_t { Number = 0, String = 1, Boolean = 2, Error = 3 };

// The pending formula record: the caller fills it, then calls TXLSCellStore::StoreFormula.
struct TXLSFormulaHelper {
  enum : uint8_t { kBodyText16 = 0, kBodyText8 = 1, kBodyTokens = 255 };

  int col = 0;
  int row = 0;
  uint16_t style = 0;
  uint8_t formulaType = 0;  // the reader's own classification (normal, array, shared, ...)
  int resultKind = static_cast<int>(TFormulaResultKind::Number);
  double number = 0;
  std::string text;  // string result, UTF-8
  bool boolean = false;
  uint8_t error = 0;  // TCellError
  uint8_t bodyForm = kBodyTokens;
  std::string body;  // UTF-16LE bytes, 8-bit characters or token bytes, as bodyForm says
  // Optional extra references the readers supply: the cell a shared or array formula belongs to
  // and the area it covers.
  bool hasRef = false;
  int refCol = 0, refRow = 0;
  bool hasArea = false;
  int areaCol1 = 0, areaRow1 = 0, areaCol2 = 0, areaRow2 = 0;

  void Clear() { *this = TXLSFormulaHelper(); }
  void SetText(std::string_view utf8);  // formula text: 8-bit form when possible, else UTF-16
  void SetTokens(std::string_view tokens);
};

// One cell as found in the store.
struct TCellValue {
  uint8_t kind = ckNone;
  uint16_t style = 0;
  double number = 0;         // numbers and numeric formula results
  uint32_t stringIndex = 0;  // kinds 9 and 10
  bool boolean = false;      // kind 11 and boolean results
  uint8_t error = 0;         // kind 12 and error results
  std::string text;          // string results of formula cells (UTF-8)
};

class TXLSCellStore {
 public:
  static constexpr int kMaxCol = 16383;
  static constexpr int kMaxRow = 1048575;

  explicit TXLSCellStore(TSharedStringTable* strings);
  ~TXLSCellStore();
  TXLSCellStore(const TXLSCellStore&) = delete;
  TXLSCellStore& operator=(const TXLSCellStore&) = delete;

  // Coordinates outside 0..kMaxCol / 0..kMaxRow are refused with "Invalid cell position".
  void StoreBlank(int col, int row, uint16_t style);
  void StoreBoolean(int col, int row, bool value, uint16_t style);
  void StoreError(int col, int row, uint8_t code, uint16_t style);
  void StoreNumber(int col, int row, double value, uint16_t style);
  void StoreString(int col, int row, std::string_view utf8, uint16_t style);
  void StoreStringIndex(int col, int row, uint32_t index, uint16_t style);
  TXLSFormulaHelper& PendingFormula() { return formula_; }
  void StoreFormula();  // stores PendingFormula() at its column and row

  // Creates the row if absent and resets its attributes to the defaults with the given style;
  // the caller then fills them with SetRowAttributes.
  TRowAttributes StoreRow(int row, uint16_t style);
  void SetRowAttributes(int row, const TRowAttributes& attributes);
  bool RowAttributes(int row, TRowAttributes& out) const;
  // The column positions the row covers (its last cell's column + 1); 0 for an absent row. Lets a
  // caller walk a row's cells without asking for every column up to the sheet's last one.
  // Inline for the row being appended to: the readers ask before every cell they store.
  int RowColumnCount(int row) const {
    return row == appendRow_ ? appendCovered_ : CoveredColumns(row);
  }

  // Reading.
  bool FindCell(int col, int row, TCellValue& out) const;

  // The cells of one row, left to right, blanks included: each Next gives a cell's column and
  // value, false after the last. Walking a row this way decodes its vector once, where FindCell
  // for every column would look each one up. The store must not change during the walk.
  class TRowCells {
   public:
    TRowCells(const TXLSCellStore& store, int row);
    bool Next(int& col, TCellValue& out);

   private:
    const uint8_t* vector_ = nullptr;
    uint32_t length_ = 0;
    uint32_t pos_ = 0;                // the next group
    int col_ = 0;                     // the column of the next cell
    int left_ = 0;                    // cells left in the current fixed group
    uint8_t kindByte_ = 0;            // of the current fixed group
    uint32_t size_ = 0;               // bytes per cell of the current fixed group
    const uint8_t* value_ = nullptr;  // the next cell's bytes in the current fixed group
  };
  uint8_t CellKind(int col, int row) const;  // ckNone when there is no cell
  std::string AsString(int col, int row) const;
  std::string FormulaText(int col, int row) const;  // "Cell is not formula", ...
  std::string FormulaTokens(int col, int row) const;

  // The extent of stored cells (blanks included): -1 when the store holds no cell.
  int MaxRow() const { return maxRow_; }
  int MaxCol() const { return maxCol_; }

  // Bytes held for cells and rows, capacity and tables included.
  size_t MemoryBytes() const;
  // Number of rows rebuilt since creation (a write into a row's covered columns).
  size_t RebuildCount() const { return rebuilds_; }

  void Clear();

  // Number compaction: the kind StoreNumber chooses for a value, and the value that reading gives
  // back. Exposed for tests and for readers that want to know.
  static uint8_t CompactKind(double value, int32_t* compacted = nullptr);

 private:
  struct TBlock;
  struct TCursor;

  TBlock& BlockFor(int row);
  TBlock& OpenBlock(int blockIndex);
  uint8_t* RowPtr(int row);
  const uint8_t* RowPtr(int row) const;
  uint8_t* CreateRow(TBlock& block, int rowInBlock);
  uint8_t* ResizeRow(TBlock& block, int rowInBlock, size_t newVectorLength);
  uint8_t* GrowRow(TBlock& block, int rowInBlock, size_t oldVectorLength, size_t extra);
  // Writes a fixed-size cell (kind and value bytes without the style).
  void StoreFixed(int col, int row, uint8_t kind, uint16_t style, const void* value, size_t size);
  void StoreCell(int col, int row, uint8_t kindByte, const uint8_t* value, size_t size);
  void RebuildRow(TBlock& block, int rowInBlock, int col, uint8_t kindByte, const uint8_t* value,
                  size_t size);
  void ReleaseStringAt(int col, int row);
  bool Locate(int col, int row, uint8_t& kindByte, const uint8_t*& value, uint32_t& size) const;
  void NoteExtent(int col, int row);
  int CoveredColumns(int row) const;
  void LeaveBlock(int blockIndex);

  TSharedStringTable* strings_;
  std::vector<std::unique_ptr<TBlock>> blocks_;
  TXLSFormulaHelper formula_;
  int maxRow_ = -1;
  int maxCol_ = -1;
  int lastBlock_ = -1;
  TBlock* currentBlock_ = nullptr;  // blocks_[lastBlock_] once it exists
  size_t rebuilds_ = 0;
  std::unique_ptr<TCursor> cursor_;
  // The row the last cell was appended to and the columns it covers since.
  int appendRow_ = -1;
  int appendCovered_ = 0;
};

}  // namespace vantrel
