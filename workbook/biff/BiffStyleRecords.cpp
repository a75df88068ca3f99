// Style records of the globals substream: FONT, FORMAT, XF, STYLE and PALETTE, into the
// workbook's style tables.

#include <algorithm>

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/biff/BiffRecordReader.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStyleSheet.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

using namespace biff;

// Height is in twentieths of a point, so 200 gives size 10; a weight of 700 or more counts as
// bold. From Excel 97 the name is read at 16, with the flag byte at 15 choosing 16-bit characters;
// earlier names are 8-bit text at 15.
void TBiffRecordReader::HandleFont() {
  TBiffFont font;
  font.size = U16(0) / 20.0;
  const uint16_t options = U16(2);
  font.italic = options & 0x02;
  font.strikeOut = options & 0x08;
  const uint16_t color = U16(4);
  // Any colour index of 256 or more is stored as 0.
  font.color = color >= 256 ? 0 : color;
  font.bold = U16(6) >= 700;
  font.vertical = body_[8];
  font.underline = body_[10];
  font.family = body_[11];
  font.charset = body_[12];
  const size_t count = body_[14];
  if (version_ >= xvExcel97)
    font.name = StringAt(16, count, body_[15] == 1);
  else
    font.name = Text8At(15, count);
  styles_.Fonts().push_back(std::move(font));
}

// BIFF3/BIFF4 FONT: height, option bits, colour, then a name of 8-bit length.
void TBiffRecordReader::HandleFont34() {
  // Same twentieths-of-a-point height as HandleFont; all eight style flags come from the option
  // word, and the name length is byte 6 with the text from byte 7.
  TBiffFont font;
  font.size = U16(0) / 20.0;
  const uint16_t o = U16(2);
  font.bold = o & 0x01;
  font.italic = o & 0x02;
  font.underline = (o & 0x04) ? 1 : 0;
  font.strikeOut = o & 0x08;
  font.outline = o & 0x10;
  font.shadow = o & 0x20;
  font.condense = o & 0x40;
  font.extend = o & 0x80;
  font.color = U16(4) >= 256 ? 0 : U16(4);
  font.name = Text8At(7, body_[6]);
  styles_.Fonts().push_back(std::move(font));
}

// The id places the text in the list, which grows to id + 1 with empty gaps; an id of 164 on a
// 50-entry list grows it to 165. A repeated id overwrites the earlier text.
void TBiffRecordReader::HandleFormat() {
  const int id = U16(0);
  std::string text;
  if (version_ >= xvExcel97)
    text = StringAt(5, U16(2), body_[4] == 1);
  else
    text = Text8At(3, body_[2]);
  std::vector<std::string>& formats = styles_.NumberFormats();
  if (id >= static_cast<int>(formats.size())) formats.resize(static_cast<size_t>(id) + 1);
  formats[static_cast<size_t>(id)] = std::move(text);
}

// Each XF record appends one cell format along with its own border and fill, so xf.border and
// xf.fill are the list sizes just before their push.
void TBiffRecordReader::HandleXf() {
  TBiffCellFormat xf;
  if (version_ < xvExcel97) {
    // BIFF5 cell formats are taken as the first font, number format, fill and border.
    styles_.CellFormats().push_back(xf);
    return;
  }
  // A font or number format that the file never declares (East Asian Excel versions use built-in
  // format ids from 50 on without writing them) falls back to the first one; it never fails the
  // read, since it changes no cell's value.
  xf.font = std::max(styles_.FontIndex(U16(0)), 0);
  xf.numberFormat = U16(2);
  if (xf.numberFormat >= static_cast<int>(styles_.NumberFormats().size())) xf.numberFormat = 0;
  xf.protection = U16(4);
  // Byte 6 holds horizontal (bits 0-2), wrap (bit 3) and vertical (bits 4-6); byte 8 holds the
  // indent (low nibble) and shrink (bit 4). Byte 6 of 0x08 and byte 8 of 0x10 give wrapShrink 3.
  xf.horizontal = body_[6] & 7;
  xf.vertical = (body_[6] >> 4) & 7;
  xf.rotation = body_[7];
  xf.indent = body_[8] & 0x0F;
  xf.wrapShrink = static_cast<uint8_t>(((body_[6] & 0x08) ? 1 : 0) | ((body_[8] & 0x10) ? 2 : 0));

  TBiffBorder border;
  // Four 4-bit line styles, from the low nibble up: left, right, top, bottom.
  const uint16_t lines = U16(10);
  border.left = lines & 0x0F;
  border.right = (lines >> 4) & 0x0F;
  border.top = (lines >> 8) & 0x0F;
  border.bottom = (lines >> 12) & 0x0F;
  const uint16_t c1 = U16(12);
  border.leftColor = c1 & 0x7F;
  border.rightColor = (c1 >> 7) & 0x7F;
  border.diagonal = static_cast<uint8_t>(c1 >> 14);
  // Top and bottom colours sit in the low 14 bits, and the fill pattern in the top 6.
  const uint32_t c2 = U32(14);
  border.topColor = c2 & 0x7F;
  border.bottomColor = (c2 >> 7) & 0x7F;
  TBiffFill fill;
  fill.pattern = static_cast<uint8_t>(c2 >> 26);
  const uint16_t c3 = U16(18);
  fill.color = c3 & 0x7F;
  fill.background = static_cast<uint8_t>(std::min((c3 >> 7) & 0x7F, 64));

  xf.border = static_cast<int>(styles_.Borders().size());
  styles_.Borders().push_back(border);
  xf.fill = static_cast<int>(styles_.Fills().size());
  styles_.Fills().push_back(fill);
  styles_.CellFormats().push_back(xf);
}

// BIFF3/BIFF4 XF: font number at 0, number-format id at 1 (BIFF4 through the plain worksheet's own
// format list), then protection, alignment, fill and borders.
void TBiffRecordReader::HandleXf34() {
  // On the first XF, the BIFF4 formats collected earlier are appended once after the existing
  // ones; the offset maps body_[1] to their position, so with 50 formats already present, 2
  // becomes 52.
  if (!biff4FormatsAdded_ && !biff4Formats_.empty()) {
    std::vector<std::string>& formats = styles_.NumberFormats();
    biff4FormatOffset_ = static_cast<int>(formats.size());
    formats.insert(formats.end(), biff4Formats_.begin(), biff4Formats_.end());
    biff4FormatsAdded_ = true;
  }
  TBiffCellFormat xf;
  const int font = styles_.FontIndex(body_[0]);
  xf.font = font < 0 ? 0 : font;
  const int format = body_[1] + biff4FormatOffset_;
  xf.numberFormat = format < static_cast<int>(styles_.NumberFormats().size()) ? format : 0;
  // BIFF3 takes its alignment from the low byte of the word at 4 and has no vertical alignment.
  const bool biff4 = id_ == kXf4;
  xf.protection = body_[2];
  const uint8_t align = biff4 ? body_[4] : static_cast<uint8_t>(U16(4) & 0xFF);
  xf.horizontal = align & 7;
  xf.wrapShrink = (align & 0x08) ? 1 : 0;
  if (biff4) xf.vertical = (align >> 4) & 3;
  const uint16_t area = U16(6);
  TBiffFill fill;
  fill.pattern = area & 0x3F;
  fill.color = (area >> 6) & 0x1F;
  fill.background = static_cast<uint8_t>(std::min((area >> 11) & 0x1F, 64));
  // Each side has a 3-bit style and a 5-bit colour per byte: top, left, bottom, right from the low
  // byte up.
  const uint32_t lines = U32(8);
  TBiffBorder border;
  border.top = lines & 7;
  border.topColor = (lines >> 3) & 0x1F;
  border.left = (lines >> 8) & 7;
  border.leftColor = (lines >> 11) & 0x1F;
  border.bottom = (lines >> 16) & 7;
  border.bottomColor = (lines >> 19) & 0x1F;
  border.right = (lines >> 24) & 7;
  border.rightColor = (lines >> 27) & 0x1F;
  xf.border = static_cast<int>(styles_.Borders().size());
  styles_.Borders().push_back(border);
  xf.fill = static_cast<int>(styles_.Fills().size());
  styles_.Fills().push_back(fill);
  styles_.CellFormats().push_back(xf);
}

// When any of the top four bits of the first word is set, only 4 bytes are kept. Otherwise the
// name length at 2 and flag byte at 4 size the copy; for example, length 6 with flag 1 gives 4 +
// 12 + 1 = 17. The size is capped at the record length, and the raw bytes go to wb_.Styles().
void TBiffRecordReader::HandleStyle() {
  size_t size = 4;
  if (!(U16(0) & 0xF000)) {
    const size_t nameLength = U16(2);
    const uint8_t flags = body_[4];
    if (nameLength == 0)
      size = 4;
    else if (flags == 0)
      size = 4 + nameLength + 1;
    else if (flags == 1)
      size = 4 + 2 * nameLength + 1;
    else
      size = 4 + nameLength;
  }
  size = std::min<size_t>(size, length_);
  wb_.Styles().emplace_back(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(size));
}

void TBiffRecordReader::HandlePalette() {
  // The count is capped at 58 and at the colours the body holds, (length - 2) / 4; a length of 234
  // allows 58.
  size_t count = std::min<size_t>(U16(0), 58);
  count = std::min<size_t>(count, length_ >= 2 ? (length_ - 2u) / 4 : 0);
  std::vector<uint32_t>& indexed = styles_.IndexedColors();
  // The default palette is appended first, then record colours overwrite entries from index 8 in
  // both lists.
  indexed.insert(indexed.end(), TBiffStyleSheet::DefaultPalette().begin(),
                 TBiffStyleSheet::DefaultPalette().end());
  std::vector<uint32_t>& palette = styles_.Palette();
  // 58 colours from index 8 reach index 65: both lists grow to hold them.
  if (indexed.size() < 8 + count) indexed.resize(8 + count);
  if (palette.size() < 8 + count) palette.resize(8 + count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t rgb = U32(2 + 4 * i);
    indexed[8 + i] = rgb;
    palette[8 + i] = rgb;
  }
}

}  // namespace vantrel
