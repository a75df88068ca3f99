#pragma once
// The element objects of a worksheet part on the cell road. The sheet data keeps one reusable row
// object and the row one reusable cell object; each is handed to a callback as its element ends,
// so a sheet is streamed into the cell store without a tree and without allocating per cell.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/xlsx/RichText.h"
#include "workbook/xlsx/XmlReader.h"

namespace vantrel {

// Cell types (t) in the order of their enumeration; an unrecognised value reads as b.
enum TCellType : uint8_t {
  ctBoolean = 0,
  ctNumber,
  ctDate,
  ctError,
  ctSharedString,
  ctString,
  ctInlineString
};
// Formula types (t of f).
enum TFormulaType : uint8_t { ftNormal = 0, ftArray, ftDataTable, ftShared };

class TCT_CellFormula final : public TXmlBase {
 public:
  void Reset();
  void AssignAttributes(TXmlDriver& reader) override;

  std::string text;
  uint8_t type = ftNormal;
  std::string ref;
  int si = 65535;
  bool aca = false, ca = false, bx = false;
  bool dt2D = false, dtr = false, del1 = false, del2 = false;
  std::string r1, r2;
};

class TCT_Cell final : public TXmlBase {
 public:
  void Reset();
  TXmlBase* HandleElement(TXmlDriver& reader) override;
  void AssignAttributes(TXmlDriver& reader) override;
  // Takes the value of the one-letter attribute r, s or t; false for any other name.
  bool AssignAttribute(char name, std::string_view value);

  bool hasReference = false;  // an r attribute was present
  bool validReference = false;
  int col = 0, row = 0;
  uint16_t style = 0;
  uint8_t type = ctNumber;
  std::string value;  // the text of the value element; empty when there is none
  TCT_CellFormula formula;
  TCT_Rst inlineString;
};

using TCellCallback = void (*)(void* user, TCT_Cell& cell);

class TCT_Row final : public TXmlBase {
 public:
  TCT_Row() { flags_ |= kRawChildren; }
  void Reset();
  TXmlBase* HandleElement(TXmlDriver& reader) override;
  void AssignAttributes(TXmlDriver& reader) override;
  void ChildEnded(TXmlDriver& reader) override;
  // Reads the cells of the plain shape straight from the chunk (see the .cpp).
  size_t ReadChildrenRaw(TXmlDriver& reader, const char* chunk, size_t at, size_t length) override;
  void SetCellCallback(TCellCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
  }

  int r = 0;  // 1-based row number; 0 when absent or not a number
  uint16_t s = 0;
  bool customFormat = false, hidden = false, customHeight = false, collapsed = false;
  bool thickTop = false, thickBot = false, ph = false;
  double ht = 0;
  int outlineLevel = 0;
  TCT_Cell cell;

 private:
  TCellCallback callback_ = nullptr;
  void* user_ = nullptr;
};

using TRowCallback = void (*)(void* user, TCT_Row& row);

class TCT_SheetData final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& reader) override;
  void ChildEnded(TXmlDriver& reader) override;
  void SetRowCallback(TRowCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
  }
  TCT_Row row;

 private:
  TRowCallback callback_ = nullptr;
  void* user_ = nullptr;
};

// An element that names another part by its r:id attribute.
class TRelationshipReference final : public TXmlBase {
 public:
  explicit TRelationshipReference(std::vector<std::string>& ids) : ids_(ids) {}
  void AssignAttributes(TXmlDriver& reader) override;

 private:
  std::vector<std::string>& ids_;
};

// The worksheet: its dimension, its sheet data and the parts it names (drawing, legacy drawing,
// table parts). Every other child of the worksheet schema is read over.
class TCT_Worksheet final : public TXmlBase {
 public:
  TCT_Worksheet();
  TXmlBase* HandleElement(TXmlDriver& reader) override;

  TCT_SheetData sheetData;
  bool hasDimension = false;
  std::string dimensionRef;
  std::vector<std::string> drawings, legacyDrawings, tableParts;

 private:
  class TDimension final : public TXmlBase {
   public:
    explicit TDimension(TCT_Worksheet& owner) : owner_(owner) {}
    void AssignAttributes(TXmlDriver& reader) override;

   private:
    TCT_Worksheet& owner_;
  };
  class TTableParts final : public TXmlBase {
   public:
    explicit TTableParts(std::vector<std::string>& ids) : part_(ids) {}
    TXmlBase* HandleElement(TXmlDriver& reader) override;

   private:
    TRelationshipReference part_;
  };

  TDimension dimension_;
  TRelationshipReference drawing_, legacyDrawing_;
  TTableParts tableParts_;
  TXmlSkip skip_;
};

}  // namespace vantrel
