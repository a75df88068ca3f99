#include "workbook/biff/BiffRecordReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Format.h"
#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"
#include "workbook/WorksheetData.h"
#include "workbook/XLSError.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStyleDefaults.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

using namespace biff;

namespace {

constexpr const char* kDefaultPassword = "VelvetSweatshop";

// The budgets of a read, so many units per byte of the workbook stream with a floor for small
// files. Work: a column passed in a row rebuild, or a shared formula looked at. Copies: a token
// byte copied into a cell from a shared formula. Files written by spreadsheet programs spend a
// small part of them (the heaviest file we know, with shared formulas of 900 token bytes, spends
// 1.4 copy units per byte); a file made to be slow or to blow up runs out within seconds.
constexpr size_t kWorkPerByte = 16;
constexpr size_t kWorkFloor = size_t{1} << 20;
constexpr size_t kCopiesPerByte = 32;
constexpr size_t kCopiesFloor = size_t{16} << 20;

// Case-insensitive comparison of sheet names (ASCII, Latin-1, Greek and Cyrillic letters).
char32_t FoldCase(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

std::u16string TBiffRecordReader::FoldedSheetName(const std::string& name) {
  std::u16string folded = Utf8ToUtf16(name);
  for (char16_t& c : folded) c = static_cast<char16_t>(FoldCase(c));
  return folded;
}

TBiffRecordReader::TBiffRecordReader(TBiffWorkbook& workbook)
    : wb_(workbook), strings_(workbook.Strings()), styles_(workbook.StyleSheet()) {}

TBiffRecordReader::~TBiffRecordReader() = default;

uint16_t TBiffRecordReader::U16(size_t at) const {
  return static_cast<uint16_t>(body_[at] | body_[at + 1] << 8);
}

uint32_t TBiffRecordReader::U32(size_t at) const {
  return static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16;
}

double TBiffRecordReader::F64(size_t at) const {
  double v;
  std::memcpy(&v, body_.data() + at, 8);
  return v;
}

[[noreturn]] void TBiffRecordReader::Error(uint16_t number, const std::string& text) const {
  wb_.ReportError(number, text);
}

void TBiffRecordReader::Append8(const uint8_t* bytes, size_t count, std::string& out) {
  if (version_ >= xvExcel97 || count == 0) {
    AppendLatin1AsUtf8(bytes, count, out);
    return;
  }
  bool ascii = true;
  for (size_t i = 0; i < count && ascii; ++i) ascii = bytes[i] < 0x80;
  if (ascii) {
    out.append(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  if (!decoder_ && !decoderFailed_) {
    try {
      // A UTF-16 code page makes no sense for 8-bit text; such files are read as Windows Latin.
      const int cp = codePage_ == 1200 ? 1252 : codePage_;
      decoder_ = std::make_unique<TTextDecoder>(CodePageCharset(cp));
    } catch (const std::exception&) {
      decoderFailed_ = true;
    }
  }
  if (decoder_)
    decoder_->DecodeAppend(std::string_view(reinterpret_cast<const char*>(bytes), count), out);
  else
    AppendLatin1AsUtf8(bytes, count, out);
}

std::string TBiffRecordReader::StringAt(size_t at, size_t count, bool utf16) const {
  std::string out;
  if (at >= length_) return out;
  const size_t avail = length_ - at;
  if (utf16) {
    count = std::min(count, avail / 2);
    std::u16string units(count, u'\0');
    std::memcpy(units.data(), body_.data() + at, 2 * count);
    AppendUtf16AsUtf8(units.data(), count, out);
  } else {
    AppendLatin1AsUtf8(body_.data() + at, std::min(count, avail), out);
  }
  return out;
}

std::string TBiffRecordReader::Text8At(size_t at, size_t count) {
  std::string out;
  if (at >= length_) return out;
  Append8(body_.data() + at, std::min<size_t>(count, length_ - at), out);
  return out;
}

void TBiffRecordReader::Read(const std::string& fileName, std::vector<uint8_t>* data) {
  if (data) stream_.SetSourceData(std::move(*data));
  version_ = stream_.Open(fileName);
  wb_.SetVersion(version_);
  workLeft_ = kWorkPerByte * stream_.Size() + kWorkFloor;
  copiesLeft_ = kCopiesPerByte * stream_.Size() + kCopiesFloor;
  maxRecord_ = version_ >= xvExcel97 ? 8224 : 2080;
  body_.assign(maxRecord_ + kBodySlack, 0);
  bodyDirty_ = 0;
  BiffPrepareStyleSheet(styles_);

  uint8_t header[4];
  if (stream_.ReadHeader(header) == 4 && (header[0] | header[1] << 8) == kBof4) {
    ReadBiff4();
    stream_.Close();
    return;
  }
  stream_.Seek(0, SEEK_SET);
  try {
    RunLoop();
  } catch (...) {
    stream_.Close();
    throw;
  }
  stream_.Close();
  if (!sawBof_) throw EXLSError("The file is not an Excel workbook");
}

void TBiffRecordReader::Spend(size_t& budget, size_t units, const char* what) {
  if (units > budget)
    throw EXLSError(Format("The file needs too much work to read for its size (%s)", what));
  budget -= units;
}

void TBiffRecordReader::ReadRecordBody() {
  if (length_ + kBodySlack > body_.size()) body_.resize(length_ + kBodySlack);
  ClearAfter(stream_.ReadBody(body_.data(), length_));
}

// Everything in the body buffer after the `got` bytes just read becomes zero: a handler that
// reads a fixed field past the end of a short record gets zero, never a byte of an earlier
// record. Only what earlier records left there is cleared, so the cost follows the bytes read.
// A record cut short by the end of the stream counts as long as what it holds: nothing is
// sized or looped from the length its header promised.
void TBiffRecordReader::ClearAfter(size_t got) {
  if (bodyDirty_ > got) std::memset(body_.data() + got, 0, bodyDirty_ - got);
  bodyDirty_ = got;
  length_ = static_cast<uint16_t>(got);
}

void TBiffRecordReader::RunLoop() {
  for (;;) {
    uint8_t header[4];
    if (stream_.ReadHeader(header) < 4) return;
    id_ = static_cast<uint16_t>(header[0] | header[1] << 8);
    length_ = static_cast<uint16_t>(header[2] | header[3] << 8);
    bool goOn = true;
    try {
      if (id_ >= 0x8000) throw EXLSError("Bad record in file");
      const bool ownBody = IsBof(id_) || id_ == kSst || id_ == kMsoDrawingGroup;
      if (!ownBody) ReadRecordBody();
      if (viewSkip_) {
        if (id_ == kUsersViewEnd) viewSkip_ = false;
        if (ownBody) stream_.Seek(length_, SEEK_CUR);
        continue;
      }
      goOn = HandleRecord();
    } catch (const std::exception& e) {
      throw EXLSError(Format("Error on reading record # %d, %.4X Offs: %.8X\r", recordNumber_, id_,
                             static_cast<unsigned>(stream_.Position())) +
                      e.what());
    }
    ++recordNumber_;
    if (!goOn) return;
  }
}

bool TBiffRecordReader::HandleRecord() {
  if (IsBof(id_)) return HandleBof();
  switch (id_) {
    case kEof:
      return HandleEof();
    case kDimensions2:
      if (version_ != xvExcel50) HandleDimensions();
      break;
    case kDimensions:
      HandleDimensions();
      break;
    case kBlank:
      HandleBlank();
      break;
    case kMulBlank:
      HandleMulBlank();
      break;
    case kNumber:
      HandleNumber();
      break;
    case kRk:
    case kRk2:
      HandleRk();
      break;
    case kMulRk:
      HandleMulRk();
      break;
    case kLabel:
    case kRString:
      HandleLabel();
      break;
    case kLabelSst:
      HandleLabelSst();
      break;
    case kBoolErr:
      HandleBoolErr();
      break;
    case kBlank2:
    case kInteger2:
    case kNumber2:
    case kLabel2:
    case kBoolErr2:
      HandleBiff2Cell();
      break;
    case kFormula:
      if (version_ <= xvExcel21)
        HandleBiff2Formula();
      else
        HandleFormula();
      break;
    case kFormula3:
    case kFormula4:
      HandleFormula();
      break;
    case kRow:
      HandleRow();
      break;
    case kSst:
      ReadSst();
      break;
    case kBoundSheet:
      HandleBoundSheet();
      break;
    case kFilePass:
      HandleFilePass();
      break;
    case kCodePage:
      HandleCodePage();
      break;
    case kDateMode:
      wb_.SetDate1904(length_ >= 2 && U16(0) == 1);
      break;
    case kUsersViewBegin:
      viewSkip_ = true;
      break;
    case kMsoDrawingGroup:
      HandleDrawingGroup();
      break;
    case kFont:
    case kFont34:
      if (version_ >= xvExcel50)
        HandleFont();
      else
        HandleFont34();
      break;
    case kFormat:
      HandleFormat();
      break;
    case kXf:
      HandleXf();
      break;
    case kXf3:
    case kXf4:
      HandleXf34();
      break;
    case kStyle:
      HandleStyle();
      break;
    case kPalette:
      HandlePalette();
      break;
    default:
      // Everything else (view, print, protection, names, drawings' companions, ...) holds
      // nothing the reading road uses and is passed over.
      break;
  }
  return true;
}

bool TBiffRecordReader::HandleBof() {
  sharedFormulas_.clear();
  const size_t declared = length_;
  if (length_ + kBodySlack > body_.size()) body_.resize(length_ + kBodySlack);
  ClearAfter(stream_.ReadBodyPlain(body_.data(), length_));
  sawBof_ = true;
  const uint16_t type = U16(2);
  switch (type) {
    case kBofGlobals:
      if (declared > 256) throw EXLSError("Invalid BOF size");
      break;
    case kBofVbModule:
    case kBofMacroSheet:
      throw EXLSError("Invalid sheet type in file");
    case kBofWorksheet: {
      ++substreamIndex_;
      ++sheetIndex_;
      TWorksheetDataList& list = wb_.Worksheets();
      if (version_ <= xvExcel40) {
        // Plain BIFF2/BIFF3 files (and plain files of unknown version) list no sheets: their one
        // worksheet is made here.
        if (sheetIndex_ >= list.Count() && sheetIndex_ == static_cast<int>(wb_.Sheets().size())) {
          list.AddWorksheet();
          wb_.Sheets().emplace_back();
        }
        sheet_ = &list.WorksheetData(sheetIndex_);
        NameSheet(sheetIndex_, "Sheet1", 0);
      } else {
        sheet_ = &list.WorksheetData(sheetIndex_);
        if (substreamIndex_ >= static_cast<int>(sheetNames_.size()))
          throw EXLSError(Format("List index out of bounds (%d)", substreamIndex_));
        const TSheetName& entry = sheetNames_[static_cast<size_t>(substreamIndex_)];
        NameSheet(sheetIndex_, entry.name, entry.visibility);
      }
      cells_ = &sheet_->Cells();
      inWorksheet_ = true;
      break;
    }
    case kBofChart:
      if (!inWorksheet_) ++substreamIndex_;  // an embedded chart is no sheet of its own
      SkipSubstream();
      if (!inWorksheet_ && !sheetNames_.empty() &&
          substreamIndex_ >= static_cast<int>(sheetNames_.size()) - 1)
        return false;
      break;
    case kBofWorkspace:
      throw EXLSError("BIFF4 Workbook unhandled");
    default:
      break;
  }
  return true;
}

void TBiffRecordReader::SkipSubstream() {
  int depth = 1;
  uint8_t header[4];
  while (depth > 0 && stream_.ReadHeader(header) == 4) {
    const uint16_t id = static_cast<uint16_t>(header[0] | header[1] << 8);
    const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (id >= 0x8000) throw EXLSError("Bad record in file");
    if (extra_.size() < length) extra_.resize(length);
    // Chart records such as 0x1009 share the low byte of a BOF; only the real BOF ids nest.
    if (id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809) {
      stream_.ReadBodyPlain(extra_.data(), length);
      ++depth;
    } else {
      stream_.ReadBody(extra_.data(), length);
      if (id == kEof) --depth;
    }
  }
}

bool TBiffRecordReader::HandleEof() {
  sharedFormulas_.clear();
  inWorksheet_ = false;
  return !(sheetNames_.empty() || substreamIndex_ >= static_cast<int>(sheetNames_.size()) - 1);
}

void TBiffRecordReader::NameSheet(int index, const std::string& name, int visibility) {
  std::vector<TSheet>& sheets = wb_.Sheets();
  if (index >= static_cast<int>(sheets.size()))
    throw EXLSError(Format("List index out of bounds (%d)", index));
  // The names given so far, folded, in a hash map: a workbook of many thousand sheets costs no
  // more per sheet than one of three.
  if (!name.empty()) {
    const auto [it, added] = sheetNamesGiven_.try_emplace(FoldedSheetName(name), index);
    if (!added && it->second != index)
      throw EXLSError("Sheet name \"" + name + "\" allready exists");
  }
  sheets[static_cast<size_t>(index)].name = name;
  sheets[static_cast<size_t>(index)].visibility = visibility;
  wb_.Worksheets().WorksheetData(index).SetName(name);
}

void TBiffRecordReader::HandleBoundSheet() {
  if (length_ < 7) return;
  const uint8_t typeByte = body_[5];
  const size_t count = body_[6];
  std::string name;
  int visibility;
  if (version_ >= xvExcel97) {
    visibility = body_[4] & 3;
    const uint8_t flags = body_[7];
    if (flags == 0)
      name = StringAt(8, count, false);
    else if (flags == 1)
      name = StringAt(8, count, true);
    else
      name = StringAt(7, count, false);
  } else {
    visibility = typeByte & 3;
    name = Text8At(7, count);
  }
  sheetNames_.push_back({name, visibility});
  if ((typeByte & 2) == 0) {
    wb_.Sheets().emplace_back();
    wb_.Worksheets().AddWorksheet().SetName(name);
  }
}

void TBiffRecordReader::HandleFilePass() {
  if (length_ < 2 || U16(0) != 1) Error(1002, "Unknown type of encryption");
  const std::string missing =
      std::string(
          "File is encrypted, password missing. If you think the file is unencrypted, "
          "try \"") +
      kDefaultPassword + "\"";
  if (!wb_.OnPassword() && wb_.Password().empty()) {
    if (!stream_.SetPassword(body_.data(), length_, Utf8ToUtf16(kDefaultPassword)))
      Error(1003, missing);
    wb_.SetOpenedWithPassword(kDefaultPassword);
    return;
  }
  std::string password = wb_.Password();
  if (wb_.OnPassword()) wb_.OnPassword()(wb_, password);
  if (password.empty()) Error(1003, missing);
  if (!stream_.SetPassword(body_.data(), length_, Utf8ToUtf16(password)))
    Error(1004, "File is encrypted, password is wrong.");
  wb_.SetOpenedWithPassword(password);
}

void TBiffRecordReader::HandleCodePage() {
  if (length_ < 2) return;
  const int cp = U16(0);
  if (cp != codePage_) {
    codePage_ = cp;
    decoder_.reset();
    decoderFailed_ = false;
  }
}

void TBiffRecordReader::HandleDrawingGroup() {
  // The drawing data of the workbook is taken as one piece that may run on over CONTINUE
  // records: the container header gives its length. Nothing of it is kept; reading it whole
  // keeps the loop in step. Whatever is left of the last physical record is passed over.
  const size_t firstLength = length_;
  stream_.BeginContinued();
  try {
    uint8_t head[8] = {};
    size_t got = firstLength >= 8 ? stream_.ReadBody(head, 8) : 0;
    if (got == 8) {
      // The length the container header declares, but no more than the stream still holds.
      size_t remaining = head[4] | head[5] << 8 | head[6] << 16 | size_t{head[7]} << 24;
      remaining = std::min(remaining, stream_.Size() - stream_.Position());
      if (extra_.size() < 8224) extra_.resize(8224);
      while (remaining) {
        const size_t k = std::min<size_t>(remaining, 8224);
        const size_t n = stream_.ReadBody(extra_.data(), k);
        if (n == 0) break;
        remaining -= std::min(n, remaining);
        if (n < k) break;
      }
    }
    const size_t recordLength = stream_.LastHeaderLength();
    const size_t used = stream_.ContinuedCount();
    stream_.EndContinued();
    if (recordLength > used) {
      if (extra_.size() < recordLength - used) extra_.resize(recordLength - used);
      stream_.ReadBody(extra_.data(), recordLength - used);
    }
  } catch (...) {
    stream_.EndContinued();
    throw;
  }
}

}  // namespace vantrel
