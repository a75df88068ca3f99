/*
 * Builds the defaults an .xls style sheet starts from. The number-format and palette tables are
 * built once, on first call, as function-local statics and returned by reference.
 * BiffPrepareStyleSheet seeds a style sheet with a default font, the built-in formats, and one
 * fill and one border. BiffFontIndex maps font numbers onto the font list and depends on that
 * default font sitting at index 0.
 */
#include "workbook/biff/BiffStyleDefaults.h"

#include <iterator>

#include "workbook/StyleSheet.h"

namespace vantrel {

const std::vector<std::string>& BiffBuiltInNumberFormats() {
  static const char* const kTexts[50] = {
      "General",
      "0",
      "0.00",
      "#,##0",
      "#,##0.00",
      "\"$\"#,##0_);(\"$\"#,##0)",
      "\"$\"#,##0_);[Red](\"$\"#,##0)",
      "\"$\"#,##0.00_);(\"$\"#,##0.00)",
      "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
      "0%",
      "0.00%",
      "0.00E+00",
      "# ?/?",
      "# ?\?/??",
      "m/d/yyyy",
      "d-mmm-yy",
      "d-mmm",
      "mmm-yy",
      "h:mm AM/PM",
      "h:mm:ss AM/PM",
      "h:mm",
      "h:mm:ss",
      "m/d/yyyy h:mm",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",  // 23 to 36: none
      "#,##0_);(#,##0)",
      "#,##0_);[Red](#,##0)",
      "#,##0.00_);(#,##0.00)",
      "#,##0.00_);[Red](#,##0.00)",
      "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
      "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
      "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
      "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
      "mm:ss",
      "[h]:mm:ss",
      "mm:ss.0",
      "##0.0E+0",
      "@",
  };
  // Ids are positions, so the texts must stay in order and the empty ones hold places 23 to 36.
  static const std::vector<std::string> formats(std::begin(kTexts), std::end(kTexts));
  return formats;
}

const std::vector<uint32_t>& BiffDefaultPalette() {
  static const std::vector<uint32_t> palette = [] {
    const uint32_t rgb[64] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    std::vector<uint32_t> p;
    // Each colour gets full alpha: 0xFF0000 becomes 0xFFFF0000.
    for (uint32_t c : rgb) p.push_back(0xFF000000u | c);
    return p;
  }();
  return palette;
}

void BiffPrepareStyleSheet(TStyleSheet& styles) {
  TXLSFont font;
  font.name = "Arial";
  font.size = 10;
  styles.fonts.push_back(font);
  const std::vector<std::string>& builtIn = BiffBuiltInNumberFormats();
  for (size_t id = 0; id < builtIn.size(); ++id)
    if (!builtIn[id].empty()) styles.numberFormats.emplace(static_cast<int>(id), builtIn[id]);
  // Fill and border 0 exist before any XF, so the XF readers number their own fills and borders
  // from 1.
  styles.fills.emplace_back();
  styles.borders.emplace_back();
}

int BiffFontIndex(const TStyleSheet& styles, int fontNumber) {
  // Numbers 0 to 3 map to indexes 1 to 4, after the default font; 4 has no font; from 5 on the
  // index equals the number. An index past the end of the font list gives -1.
  if (fontNumber < 0 || fontNumber == 4) return -1;
  const int index = fontNumber < 4 ? fontNumber + 1 : fontNumber;
  return index < static_cast<int>(styles.fonts.size()) ? index : -1;
}

}  // namespace vantrel
