#pragma once
// The formats of an .xls workbook as its globals substream declares them: fonts, number formats,
// cell formats (one per XF record; cells carry XF index + 1 as their style), fills, borders and
// the indexed colours with the workbook's own palette. One per workbook, so two reads never share
// a palette.

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct TBiffFont {
  double size = 10;  // points
  bool bold = false, italic = false, strikeOut = false;
  uint8_t underline = 0;
  uint8_t vertical = 0;  // 0 normal, 1 superscript, 2 subscript
  uint8_t family = 0, charset = 0;
  uint16_t color = 0;  // indexed colour
  std::string name = "Arial";
  // BIFF3/BIFF4 option bits beyond bold/italic/underline/strike-through
  bool outline = false, shadow = false, condense = false, extend = false;
};

struct TBiffFill {
  uint8_t pattern = 0;
  uint8_t color = 64, background = 64;  // indexed colours
};

struct TBiffBorder {
  uint8_t left = 0, right = 0, top = 0, bottom = 0;  // line styles
  uint8_t leftColor = 0, rightColor = 0, topColor = 0, bottomColor = 0;
  uint8_t diagonal = 0;  // 1 down, 2 up, 3 both
};

struct TBiffCellFormat {
  int font = 0;          // index into Fonts()
  int numberFormat = 0;  // format id
  int fill = 0, border = 0;
  uint16_t protection = 1;  // bit 0 locked, bit 1 hidden, bit 2 style format, bits 4-15 parent
  uint8_t horizontal = 0, vertical = 2, rotation = 0, indent = 0;
  uint8_t wrapShrink = 0;  // 1 wrap, 2 shrink to fit, 3 both
};

class TBiffStyleSheet {
 public:
  TBiffStyleSheet() { Clear(); }
  void Clear();

  std::vector<TBiffFont>& Fonts() { return fonts_; }
  std::vector<std::string>& NumberFormats() { return numberFormats_; }  // by id
  std::vector<TBiffCellFormat>& CellFormats() { return cellFormats_; }
  std::vector<TBiffFill>& Fills() { return fills_; }
  std::vector<TBiffBorder>& Borders() { return borders_; }
  std::vector<uint32_t>& IndexedColors() { return indexedColors_; }
  std::vector<uint32_t>& Palette() { return palette_; }  // the default palette, per workbook

  // The font list index of a font number as XF records and string runs give it: the numbers skip
  // 4, and the list begins with one default font. -1 when there is no such font.
  int FontIndex(int fontNumber) const;

  static const std::vector<std::string>& BuiltInNumberFormats();  // ids 0..49
  static const std::vector<uint32_t>& DefaultPalette();           // 64 RGB values

 private:
  std::vector<TBiffFont> fonts_;
  std::vector<std::string> numberFormats_;
  std::vector<TBiffCellFormat> cellFormats_;
  std::vector<TBiffFill> fills_;
  std::vector<TBiffBorder> borders_;
  std::vector<uint32_t> indexedColors_;
  std::vector<uint32_t> palette_;
};

}  // namespace vantrel
