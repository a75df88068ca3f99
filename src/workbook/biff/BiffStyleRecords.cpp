// Style records of the globals substream: FONT, FORMAT, XF, STYLE and PALETTE, into the
// workbook's style sheet.

#include <algorithm>

#include "workbook/StyleSheet.h"
#include "workbook/biff/BiffRecordReader.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStyleDefaults.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

using namespace biff;

namespace {

TXLSColor Indexed(uint32_t index) {
  return {TXLSColor::ckIndexed, index, 0};
}

TXLSBorderLine Line(uint32_t style, uint32_t color) {
  TXLSBorderLine line;
  line.style = static_cast<uint8_t>(style);
  line.color = Indexed(color);
  return line;
}

}  // namespace

void TBiffRecordReader::HandleFont() {
  TXLSFont font;
  font.size = U16(0) / 20.0;
  const uint16_t options = U16(2);
  font.italic = options & 0x02;
  font.strikeOut = options & 0x08;
  const uint16_t color = U16(4);
  font.color = Indexed(color >= 256 ? 0 : color);
  font.bold = U16(6) >= 700;
  font.script = body_[8];
  font.underline = body_[10];
  font.family = body_[11];
  font.charset = body_[12];
  const size_t count = body_[14];
  if (version_ >= xvExcel97)
    font.name = StringAt(16, count, body_[15] == 1);
  else
    font.name = Text8At(15, count);
  styles_.fonts.push_back(std::move(font));  // fonts are numbered by position: never merged
}

// BIFF3/BIFF4 FONT: height, option bits, colour, then a name of 8-bit length.
void TBiffRecordReader::HandleFont34() {
  TXLSFont font;
  font.size = U16(0) / 20.0;
  const uint16_t o = U16(2);
  font.bold = o & 0x01;
  font.italic = o & 0x02;
  font.underline = (o & 0x04) ? TXLSFont::ulSingle : TXLSFont::ulNone;
  font.strikeOut = o & 0x08;
  font.outline = o & 0x10;
  font.shadow = o & 0x20;
  font.condense = o & 0x40;
  font.extend = o & 0x80;
  font.color = Indexed(U16(4) >= 256 ? 0 : U16(4));
  font.name = Text8At(7, body_[6]);
  styles_.fonts.push_back(std::move(font));
}

void TBiffRecordReader::HandleFormat() {
  const int id = U16(0);
  if (version_ >= xvExcel97)
    styles_.numberFormats[id] = StringAt(5, U16(2), body_[4] == 1);
  else
    styles_.numberFormats[id] = Text8At(3, body_[2]);
}

void TBiffRecordReader::HandleXf() {
  TXLSCellFormat xf;
  if (version_ < xvExcel97) {
    // BIFF5 cell formats are taken as the first font, number format, fill and border.
    styles_.cellFormats.push_back(xf);
    return;
  }
  // A font or number format that the file never declares (East Asian Excel versions use built-in
  // format ids from 50 on without writing them) falls back to the first one; it never fails the
  // read, since it changes no cell's value.
  xf.fontId = std::max(BiffFontIndex(styles_, U16(0)), 0);
  xf.numFmtId = U16(2);
  if (!styles_.numberFormats.count(xf.numFmtId)) xf.numFmtId = 0;
  const uint16_t protection = U16(4);
  xf.locked = protection & 0x01;
  xf.hidden = protection & 0x02;
  const int parent = protection >> 4;
  xf.parent = (protection & 0x04) || parent == 0xFFF ? -1 : parent;
  xf.horizontal = body_[6] & 7;
  xf.wrapText = body_[6] & 0x08;
  xf.vertical = (body_[6] >> 4) & 7;
  xf.rotation = body_[7];
  xf.indent = body_[8] & 0x0F;
  xf.shrinkToFit = body_[8] & 0x10;

  TXLSBorder border;
  const uint16_t lines = U16(10);
  const uint16_t c1 = U16(12);
  const uint32_t c2 = U32(14);
  border.left = Line(lines & 0x0F, c1 & 0x7F);
  border.right = Line((lines >> 4) & 0x0F, (c1 >> 7) & 0x7F);
  border.top = Line((lines >> 8) & 0x0F, c2 & 0x7F);
  border.bottom = Line((lines >> 12) & 0x0F, (c2 >> 7) & 0x7F);
  border.diagonalDown = (c1 >> 14) & 1;
  border.diagonalUp = (c1 >> 15) & 1;
  TXLSFill fill;
  fill.pattern = static_cast<uint8_t>(c2 >> 26);
  const uint16_t c3 = U16(18);
  fill.foreground = Indexed(c3 & 0x7F);
  fill.background = Indexed(std::min((c3 >> 7) & 0x7F, 64));

  xf.borderId = static_cast<int>(styles_.borders.size());
  styles_.borders.push_back(border);
  xf.fillId = static_cast<int>(styles_.fills.size());
  styles_.fills.push_back(fill);
  styles_.cellFormats.push_back(xf);
}

// BIFF3/BIFF4 XF: font number at 0, number-format id at 1 (BIFF4 through the plain worksheet's own
// format list), then protection, alignment, fill and borders.
void TBiffRecordReader::HandleXf34() {
  if (!biff4FormatsAdded_ && !biff4Formats_.empty()) {
    for (size_t i = 0; i < biff4Formats_.size(); ++i)
      styles_.numberFormats[biff4FormatOffset_ + static_cast<int>(i)] = biff4Formats_[i];
    biff4FormatsAdded_ = true;
  }
  TXLSCellFormat xf;
  xf.fontId = std::max(BiffFontIndex(styles_, body_[0]), 0);
  xf.numFmtId = body_[1] + biff4FormatOffset_;
  if (!styles_.numberFormats.count(xf.numFmtId)) xf.numFmtId = 0;
  xf.locked = body_[2] & 0x01;
  xf.hidden = body_[2] & 0x02;
  const uint8_t align = body_[4];
  xf.horizontal = align & 7;
  xf.wrapText = align & 0x08;
  if (id_ == kXf4) xf.vertical = (align >> 4) & 3;
  const uint16_t area = U16(6);
  TXLSFill fill;
  fill.pattern = area & 0x3F;
  fill.foreground = Indexed((area >> 6) & 0x1F);
  fill.background = Indexed(std::min((area >> 11) & 0x1F, 64));
  const uint32_t lines = U32(8);
  TXLSBorder border;
  border.top = Line(lines & 7, (lines >> 3) & 0x1F);
  border.left = Line((lines >> 8) & 7, (lines >> 11) & 0x1F);
  border.bottom = Line((lines >> 16) & 7, (lines >> 19) & 0x1F);
  border.right = Line((lines >> 24) & 7, (lines >> 27) & 0x1F);
  xf.borderId = static_cast<int>(styles_.borders.size());
  styles_.borders.push_back(border);
  xf.fillId = static_cast<int>(styles_.fills.size());
  styles_.fills.push_back(fill);
  styles_.cellFormats.push_back(xf);
}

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

// PALETTE: 64 default colours, then up to 58 colours of the file from index 8 on. The palette
// belongs to this workbook alone.
void TBiffRecordReader::HandlePalette() {
  size_t count = std::min<size_t>(U16(0), 58);
  count = std::min<size_t>(count, length_ >= 2 ? (length_ - 2u) / 4 : 0);
  // Each PALETTE record starts again from the default colours: a file with many of them holds
  // one palette, not one per record.
  std::vector<uint32_t>& palette = styles_.palette;
  palette.assign(BiffDefaultPalette().begin(), BiffDefaultPalette().end());
  // 58 colours from index 8 reach index 65.
  if (palette.size() < 8 + count) palette.resize(8 + count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 2 + 4 * i;  // red, green, blue, unused
    palette[8 + i] =
        0xFF000000u | uint32_t{body_[at]} << 16 | uint32_t{body_[at + 1]} << 8 | body_[at + 2];
  }
}

}  // namespace vantrel
