#pragma once
// The style sheet of one workbook: fonts, number formats, cell formats (XF), cell-style formats,
// fills, borders and the indexed colour palette. Both readers fill it; the program only keeps it
// so that the style of a cell refers to something. Cell text never depends on it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantrel {

struct TXLSColor {
  enum TKind : uint8_t { ckNone = 0, ckAuto, ckIndexed, ckRgb, ckTheme };
  TKind kind = ckNone;
  uint32_t value = 0;  // ARGB for ckRgb, the palette index for ckIndexed, the theme colour index
  double tint = 0;
  bool operator==(const TXLSColor&) const = default;
};

struct TXLSFont {
  enum TUnderline : uint8_t {
    ulNone = 0,
    ulSingle,
    ulDouble,
    ulSingleAccounting,
    ulDoubleAccounting
  };
  enum TScript : uint8_t { fsNone = 0, fsSuperscript, fsSubscript };
  std::string name;
  double size = 0;  // points; 0 when not stated
  TXLSColor color;
  bool bold = false, italic = false, strikeOut = false, outline = false, shadow = false;
  bool condense = false, extend = false;
  uint8_t underline = ulNone;
  uint8_t script = fsNone;
  int family = 0;
  int charset = -1;    // -1 when not stated
  uint8_t scheme = 0;  // 0 none, 1 major, 2 minor
  bool operator==(const TXLSFont&) const = default;
};

struct TXLSFill {
  uint8_t pattern = 0;  // 0 none, 1 solid, ... in the order of the file format's pattern names
  TXLSColor foreground, background;
  bool operator==(const TXLSFill&) const = default;
};

struct TXLSBorderLine {
  uint8_t style = 0;  // 0 none, 1 thin, ...
  TXLSColor color;
  bool operator==(const TXLSBorderLine&) const = default;
};

struct TXLSBorder {
  TXLSBorderLine left, right, top, bottom, diagonal;
  bool diagonalUp = false, diagonalDown = false;
  bool operator==(const TXLSBorder&) const = default;
};

// A cell format (XF). A cell's style is the position of its format plus one, 0 for none.
struct TXLSCellFormat {
  int numFmtId = 0;
  int fontId = 0;
  int fillId = 0;
  int borderId = 0;
  int parent = -1;                       // the cell-style format it is based on (xfId); -1 for none
  uint8_t horizontal = 0, vertical = 2;  // general; bottom
  bool wrapText = false, shrinkToFit = false;
  int indent = 0;
  int rotation = 0;
  bool locked = true, hidden = false;
  bool quotePrefix = false;
  // Which groups the format sets itself rather than taking from its parent.
  enum : uint8_t {
    apNumberFormat = 1,
    apFont = 2,
    apFill = 4,
    apBorder = 8,
    apAlignment = 16,
    apProtection = 32
  };
  uint8_t applied = 0;
  bool operator==(const TXLSCellFormat&) const = default;
};

class TStyleSheet {
 public:
  std::vector<TXLSFont> fonts;
  std::map<int, std::string> numberFormats;  // by format id
  std::vector<TXLSCellFormat> cellFormats;   // what cells refer to
  std::vector<TXLSCellFormat> styleFormats;  // what cell formats are based on
  std::vector<TXLSFill> fills;
  std::vector<TXLSBorder> borders;
  std::vector<uint32_t> palette;  // indexed colours as ARGB; empty for the default palette

  // Overwrites the entry at `index`, or appends when `index` is the size of the list.
  template <class T>
  static void Put(std::vector<T>& list, size_t index, const T& value) {
    if (index < list.size())
      list[index] = value;
    else
      list.push_back(value);
  }

  // After a read: every workbook has at least one font and one cell format to refer to.
  void Complete();
  void Clear();
};

}  // namespace vantrel
