#pragma once
// TBiffFormulaReader: FORMULA records with their cached results, shared formulas (SHRFMLA), array
// formulas (ARRAY) and string results (STRING), into the cell store of the current worksheet.
// It keeps the shared formulas and the current array formula of the substream.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class TBiffCellReader;
struct TBiffInput;
struct TXLSFormulaHelper;

class TBiffFormulaReader {
 public:
  TBiffFormulaReader(TBiffInput& in, TBiffCellReader& cells) : in_(in), cells_(cells) {}

  // A new substream begins or one ends: the shared formulas are the substream's own.
  void ClearSharedFormulas() { sharedFormulas_.clear(); }

  void Formula();       // BIFF3 to BIFF8
  void Biff2Formula();  // BIFF2

 private:
  struct TSharedFormula {
    int firstRow, lastRow, firstCol, lastCol;
    std::string tokens;
    int reach;  // the largest last row of this entry and every entry before it
  };

  bool ReadStringResult(std::string& text);  // false when no STRING record follows
  void AddSharedFormula(const std::vector<uint8_t>& body);
  const TSharedFormula* FindSharedFormula(int row, int col);
  void ReadCachedSpecial(const uint8_t* value, TXLSFormulaHelper& f);

  TBiffInput& in_;
  TBiffCellReader& cells_;
  std::vector<TSharedFormula> sharedFormulas_;
  std::optional<std::vector<uint8_t>> array_;
};

}  // namespace vantrel
