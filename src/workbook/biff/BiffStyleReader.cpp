#include "workbook/biff/BiffStyleReader.h"

#include <algorithm>

#include "workbook/StyleSheet.h"
#include "workbook/biff/BiffInput.h"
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

TBiffStyleReader::TBiffStyleReader(TBiffInput& in, TBiffWorkbook& workbook)
    : in_(in), wb_(workbook), styles_(workbook.StyleSheet()) {}

void TBiffStyleReader::BeginBiff4Formats(std::vector<std::string> builtIn) {
  biff4Formats_ = std::move(builtIn);
  biff4FormatOffset_ =
      styles_.numberFormats.empty() ? 0 : styles_.numberFormats.rbegin()->first + 1;
  nextBiff4Format_ = 0;
}

void TBiffStyleReader::FormatBiff4() {
  const TBiffRecord& r = in_.record;
  std::string text = in_.text.At(r, 3, r[2]);
  if (nextBiff4Format_ < biff4Formats_.size())
    biff4Formats_[nextBiff4Format_] = std::move(text);
  else
    biff4Formats_.push_back(std::move(text));
  ++nextBiff4Format_;
}

void TBiffStyleReader::Font() {
  const TBiffRecord& r = in_.record;
  TXLSFont font;
  font.size = r.U16(0) / 20.0;
  const uint16_t options = r.U16(2);
  font.italic = options & 0x02;
  font.strikeOut = options & 0x08;
  const uint16_t color = r.U16(4);
  font.color = Indexed(color >= 256 ? 0 : color);
  font.bold = r.U16(6) >= 700;
  font.script = r[8];
  font.underline = r[10];
  font.family = r[11];
  font.charset = r[12];
  const size_t count = r[14];
  if (in_.Version() >= xvExcel97)
    font.name = r.StringAt(16, count, r[15] == 1);
  else
    font.name = in_.text.At(r, 15, count);
  styles_.fonts.push_back(std::move(font));  // fonts are numbered by position: never merged
}

// BIFF3/BIFF4 FONT: height, option bits, colour, then a name of 8-bit length.
void TBiffStyleReader::Font34() {
  const TBiffRecord& r = in_.record;
  TXLSFont font;
  font.size = r.U16(0) / 20.0;
  const uint16_t o = r.U16(2);
  font.bold = o & 0x01;
  font.italic = o & 0x02;
  font.underline = (o & 0x04) ? TXLSFont::ulSingle : TXLSFont::ulNone;
  font.strikeOut = o & 0x08;
  font.outline = o & 0x10;
  font.shadow = o & 0x20;
  font.condense = o & 0x40;
  font.extend = o & 0x80;
  font.color = Indexed(r.U16(4) >= 256 ? 0 : r.U16(4));
  font.name = in_.text.At(r, 7, r[6]);
  styles_.fonts.push_back(std::move(font));
}

void TBiffStyleReader::Format() {
  const TBiffRecord& r = in_.record;
  const int id = r.U16(0);
  if (in_.Version() >= xvExcel97)
    styles_.numberFormats[id] = r.StringAt(5, r.U16(2), r[4] == 1);
  else
    styles_.numberFormats[id] = in_.text.At(r, 3, r[2]);
}

void TBiffStyleReader::Xf() {
  const TBiffRecord& r = in_.record;
  TXLSCellFormat xf;
  if (in_.Version() < xvExcel97) {
    // BIFF5 cell formats are taken as the first font, number format, fill and border.
    styles_.cellFormats.push_back(xf);
    return;
  }
  // A font or number format that the file never declares (East Asian Excel versions use built-in
  // format ids from 50 on without writing them) falls back to the first one; it never fails the
  // read, since it changes no cell's value.
  xf.fontId = std::max(BiffFontIndex(styles_, r.U16(0)), 0);
  xf.numFmtId = r.U16(2);
  if (!styles_.numberFormats.count(xf.numFmtId)) xf.numFmtId = 0;
  const uint16_t protection = r.U16(4);
  xf.locked = protection & 0x01;
  xf.hidden = protection & 0x02;
  const int parent = protection >> 4;
  xf.parent = (protection & 0x04) || parent == 0xFFF ? -1 : parent;
  xf.horizontal = r[6] & 7;
  xf.wrapText = r[6] & 0x08;
  xf.vertical = (r[6] >> 4) & 7;
  xf.rotation = r[7];
  xf.indent = r[8] & 0x0F;
  xf.shrinkToFit = r[8] & 0x10;

  TXLSBorder border;
  const uint16_t lines = r.U16(10);
  const uint16_t c1 = r.U16(12);
  const uint32_t c2 = r.U32(14);
  border.left = Line(lines & 0x0F, c1 & 0x7F);
  border.right = Line((lines >> 4) & 0x0F, (c1 >> 7) & 0x7F);
  border.top = Line((lines >> 8) & 0x0F, c2 & 0x7F);
  border.bottom = Line((lines >> 12) & 0x0F, (c2 >> 7) & 0x7F);
  border.diagonalDown = (c1 >> 14) & 1;
  border.diagonalUp = (c1 >> 15) & 1;
  TXLSFill fill;
  fill.pattern = static_cast<uint8_t>(c2 >> 26);
  const uint16_t c3 = r.U16(18);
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
void TBiffStyleReader::Xf34() {
  const TBiffRecord& r = in_.record;
  if (!biff4FormatsAdded_ && !biff4Formats_.empty()) {
    for (size_t i = 0; i < biff4Formats_.size(); ++i)
      styles_.numberFormats[biff4FormatOffset_ + static_cast<int>(i)] = biff4Formats_[i];
    biff4FormatsAdded_ = true;
  }
  TXLSCellFormat xf;
  xf.fontId = std::max(BiffFontIndex(styles_, r[0]), 0);
  xf.numFmtId = r[1] + biff4FormatOffset_;
  if (!styles_.numberFormats.count(xf.numFmtId)) xf.numFmtId = 0;
  xf.locked = r[2] & 0x01;
  xf.hidden = r[2] & 0x02;
  const uint8_t align = r[4];
  xf.horizontal = align & 7;
  xf.wrapText = align & 0x08;
  if (r.Id() == kXf4) xf.vertical = (align >> 4) & 3;
  const uint16_t area = r.U16(6);
  TXLSFill fill;
  fill.pattern = area & 0x3F;
  fill.foreground = Indexed((area >> 6) & 0x1F);
  fill.background = Indexed(std::min((area >> 11) & 0x1F, 64));
  const uint32_t lines = r.U32(8);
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

void TBiffStyleReader::Style() {
  const TBiffRecord& r = in_.record;
  size_t size = 4;
  if (!(r.U16(0) & 0xF000)) {
    const size_t nameLength = r.U16(2);
    const uint8_t flags = r[4];
    if (nameLength == 0)
      size = 4;
    else if (flags == 0)
      size = 4 + nameLength + 1;
    else if (flags == 1)
      size = 4 + 2 * nameLength + 1;
    else
      size = 4 + nameLength;
  }
  size = std::min<size_t>(size, r.Length());
  wb_.Styles().emplace_back(r.Data(), r.Data() + static_cast<std::ptrdiff_t>(size));
}

// PALETTE: 64 default colours, then up to 58 colours of the file from index 8 on. The palette
// belongs to this workbook alone.
void TBiffStyleReader::Palette() {
  const TBiffRecord& r = in_.record;
  size_t count = std::min<size_t>(r.U16(0), 58);
  count = std::min<size_t>(count, r.Length() >= 2 ? (r.Length() - 2u) / 4 : 0);
  // Each PALETTE record starts again from the default colours: a file with many of them holds
  // one palette, not one per record.
  std::vector<uint32_t>& palette = styles_.palette;
  palette.assign(BiffDefaultPalette().begin(), BiffDefaultPalette().end());
  // 58 colours from index 8 reach index 65.
  if (palette.size() < 8 + count) palette.resize(8 + count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 2 + 4 * i;  // red, green, blue, unused
    palette[8 + i] = 0xFF000000u | uint32_t{r[at]} << 16 | uint32_t{r[at + 1]} << 8 | r[at + 2];
  }
}

}  // namespace vantrel
