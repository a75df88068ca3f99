/*
 * Reads an .xls workbook stream record by record and fills the workbook through the cell, formula,
 * string-table and style readers. Read sets the version, the work budgets and the record buffer,
 * then either hands a file that starts with a kBof4 record to TBiff4Reader or rewinds and runs
 * RunLoop. RunLoop reads each header, reads the body unless the handler takes it from the stream
 * itself, and dispatches through HandleRecord. BOUNDSHEET records in the globals fill sheetNames_,
 * and each later worksheet or chart BOF takes its entry by substreamIndex_, so the globals must
 * come before the sheets. HandleEof and a chart BOF end the read once the last listed substream is
 * done.
 */
#include "workbook/biff/BiffRecordReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Format.h"
#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"
#include "workbook/WorksheetData.h"
#include "workbook/XLSError.h"
#include "workbook/biff/Biff4Reader.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStyleDefaults.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

using namespace biff;

namespace {

// Tried when no password callback is set and no password was given; it is also named in the error
// text.
constexpr const char* kDefaultPassword = "VelvetSweatshop";

// Case-insensitive comparison of sheet names (ASCII, Latin-1, Greek and Cyrillic letters).
char32_t FoldCase(char32_t c) {
  // Each lowercase range maps to uppercase by minus 0x20 (for example 0xE9 gives 0xC9); 0xF7 and
  // 0x3C2 lie inside these ranges but are left as they are.
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  // This Cyrillic block sits 0x50 above its uppercase block, so 0x451 gives 0x401.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

// Folds UTF-16 code units one by one; surrogate units fall outside every range and pass unchanged,
// and every folded value still fits a char16_t.
std::u16string TBiffRecordReader::FoldedSheetName(const std::string& name) {
  std::u16string folded = Utf8ToUtf16(name);
  for (char16_t& c : folded) c = static_cast<char16_t>(FoldCase(c));
  return folded;
}

// cells_ and formulas_ keep a reference to in_, which is declared before them and so is already
// constructed; formulas_ likewise needs cells_ constructed before it.
TBiffRecordReader::TBiffRecordReader(TBiffWorkbook& workbook)
    : wb_(workbook),
      cells_(in_, workbook.Strings()),
      formulas_(in_, cells_),
      sst_(workbook.Strings(), workbook.StyleSheet()),
      styles_(in_, workbook) {}

TBiffRecordReader::~TBiffRecordReader() = default;

[[noreturn]] void TBiffRecordReader::Error(uint16_t number, const std::string& text) const {
  wb_.ReportError(number, text);
}

void TBiffRecordReader::Read(TStream& source) {
  TXLSStream& stream = in_.stream;
  const TExcelVersion version = stream.Open(source);
  in_.text.SetVersion(version);
  wb_.SetVersion(version);
  // The budgets and the record buffer depend on the version and the stream size, so they are set
  // only after Open.
  in_.budget.Start(stream.Size());
  in_.record.Reset(version >= xvExcel97 ? kMaxBody8 : kMaxBody);
  BiffPrepareStyleSheet(wb_.StyleSheet());

  uint8_t header[4];
  // A peek at the first header; any other start seeks back to 0 so that RunLoop reads that first
  // record again.
  if (stream.ReadHeader(header) == 4 && (header[0] | header[1] << 8) == kBof4) {
    TBiff4Reader(in_, wb_, cells_, formulas_, styles_).Read();
    stream.Close();
    return;
  }
  stream.Seek(0, SEEK_SET);
  // The stream is closed on both paths, and a failure is passed on unchanged to the caller.
  try {
    RunLoop();
  } catch (...) {
    stream.Close();
    throw;
  }
  stream.Close();
  // A stream with no BOF at all is rejected only after the whole loop has run.
  if (!sawBof_) throw EXLSError("The file is not an Excel workbook");
}

void TBiffRecordReader::RunLoop() {
  TXLSStream& stream = in_.stream;
  TBiffRecord& r = in_.record;
  for (;;) {
    uint8_t header[4];
    if (stream.ReadHeader(header) < 4) return;
    r.SetHeader(static_cast<uint16_t>(header[0] | header[1] << 8),
                static_cast<uint16_t>(header[2] | header[3] << 8));
    const uint16_t id = r.Id();
    bool goOn = true;
    try {
      // Record ids from 0x8000 up are rejected before any body is read.
      if (id >= 0x8000) throw EXLSError("Bad record in file");
      // BOF bodies are read unencrypted; the SST and the drawing group run on over CONTINUE
      // records and are read by their handlers.
      const bool ownBody = IsBof(id) || id == kSst || id == kMsoDrawingGroup;
      if (!ownBody) r.ReadBody(stream);
      // Records from USERSVIEWBEGIN up to and including USERSVIEWEND are skipped; an own-body
      // record still has its body in the stream, so it is passed over by its length.
      if (viewSkip_) {
        if (id == kUsersViewEnd) viewSkip_ = false;
        if (ownBody) stream.Seek(r.Length(), SEEK_CUR);
        continue;
      }
      goOn = HandleRecord();
    } catch (const std::exception& e) {
      // Any failure is rethrown with the record count, the id in hex and the stream position,
      // followed by the first message.
      throw EXLSError(Format("Error on reading record # %d, %.4X Offs: %.8X\r", recordNumber_, id,
                             static_cast<unsigned>(stream.Position())) +
                      e.what());
    }
    // Counts records after they are handled, so the number in an error message is that of the
    // failing record.
    ++recordNumber_;
    if (!goOn) return;
  }
}

bool TBiffRecordReader::HandleRecord() {
  const TBiffRecord& r = in_.record;
  const TExcelVersion version = in_.Version();
  if (IsBof(r.Id())) return HandleBof();
  switch (r.Id()) {
    case kEof:
      return HandleEof();
    case kDimensions2:
      // The older DIMENSIONS id is ignored in Excel 5.0 files and read in every other version.
      if (version != xvExcel50) cells_.Dimensions();
      break;
    case kDimensions:
      cells_.Dimensions();
      break;
    case kBlank:
      cells_.Blank();
      break;
    case kMulBlank:
      cells_.MulBlank();
      break;
    case kNumber:
      cells_.Number();
      break;
    case kRk:
    case kRk2:
      cells_.Rk();
      break;
    case kMulRk:
      cells_.MulRk();
      break;
    case kLabel:
    case kRString:
      cells_.Label();
      break;
    case kLabelSst:
      cells_.LabelSst();
      break;
    case kBoolErr:
      cells_.BoolErr();
      break;
    case kBlank2:
    case kInteger2:
    case kNumber2:
    case kLabel2:
    case kBoolErr2:
      cells_.Biff2Cell();
      break;
    // The same id carries a BIFF2 formula up to Excel 2.1 and a later layout after that.
    case kFormula:
      if (version <= xvExcel21)
        formulas_.Biff2Formula();
      else
        formulas_.Formula();
      break;
    case kFormula3:
    case kFormula4:
      formulas_.Formula();
      break;
    case kRow:
      cells_.Row();
      break;
    case kSst:
      // The SST body was left in the stream and is read here from its declared length.
      sst_.Read(in_.stream, r.Length());
      break;
    case kBoundSheet:
      HandleBoundSheet();
      break;
    case kFilePass:
      HandleFilePass();
      break;
    case kCodePage:
      in_.text.ReadCodePage(r);
      break;
    case kUsersViewBegin:
      viewSkip_ = true;
      break;
    case kMsoDrawingGroup:
      HandleDrawingGroup();
      break;
    case kFont:
    case kFont34:
      if (version >= xvExcel50)
        styles_.Font();
      else
        styles_.Font34();
      break;
    case kFormat:
      styles_.Format();
      break;
    case kXf:
      styles_.Xf();
      break;
    case kXf3:
    case kXf4:
      styles_.Xf34();
      break;
    case kStyle:
      styles_.Style();
      break;
    case kPalette:
      styles_.Palette();
      break;
    default:
      // Everything else (view, print, protection, names, drawings' companions, ...) holds
      // nothing the reading road uses and is passed over.
      break;
  }
  return true;
}

bool TBiffRecordReader::HandleBof() {
  TBiffRecord& r = in_.record;
  // Shared formulas belong to one substream, so each BOF starts with none.
  formulas_.ClearSharedFormulas();
  // Kept before ReadBody, which shortens Length() to what the stream held.
  const size_t declared = r.Length();
  r.ReadBody(in_.stream, true);
  sawBof_ = true;
  const uint16_t type = r.U16(2);
  switch (type) {
    case kBofGlobals:
      // The declared length is checked, not the length read.
      if (declared > 256) throw EXLSError("Invalid BOF size");
      break;
    case kBofVbModule:
    case kBofMacroSheet:
      throw EXLSError(TXLSErrorKind::Unsupported, "Invalid sheet type in file");
    case kBofWorksheet: {
      // substreamIndex_ counts every listed substream, charts included, to match sheetNamesGiven_
      // entries in sheetNames_; sheetIndex_ counts worksheets only.
      ++substreamIndex_;
      ++sheetIndex_;
      TWorksheetDataList& list = wb_.Worksheets();
      TWorksheetData* sheet;
      if (in_.Version() <= xvExcel40) {
        // Plain BIFF2/BIFF3 files (and plain files of unknown version) list no sheets: their one
        // worksheet is made here.
        if (sheetIndex_ >= list.Count() && sheetIndex_ == static_cast<int>(wb_.Sheets().size())) {
          list.AddWorksheet();
          wb_.Sheets().emplace_back();
        }
        sheet = &list.WorksheetData(sheetIndex_);
        NameSheet(sheetIndex_, "Sheet1", 0);
      } else {
        sheet = &list.WorksheetData(sheetIndex_);
        if (substreamIndex_ >= static_cast<int>(sheetNames_.size()))
          throw EXLSError(Format("List index out of bounds (%d)", substreamIndex_));
        const TSheetName& entry = sheetNames_[static_cast<size_t>(substreamIndex_)];
        NameSheet(sheetIndex_, entry.name, entry.visibility);
      }
      cells_.BeginSheet(*sheet);
      inWorksheet_ = true;
      break;
    }
    case kBofChart:
      // A chart BOF met inside a worksheet is embedded and takes no entry of sheetNames_.
      if (!inWorksheet_) ++substreamIndex_;  // an embedded chart is no sheet of its own
      SkipSubstream();
      // A top-level chart that is the last listed substream ends the read; with three names, a
      // chart at index 2 stops the loop.
      if (!inWorksheet_ && !sheetNames_.empty() &&
          substreamIndex_ >= static_cast<int>(sheetNames_.size()) - 1)
        return false;
      break;
    case kBofWorkspace:
      throw EXLSError(TXLSErrorKind::Unsupported, "BIFF4 Workbook unhandled");
    default:
      break;
  }
  return true;
}

void TBiffRecordReader::SkipSubstream() {
  int depth = 1;
  uint8_t header[4];
  TXLSStream& stream = in_.stream;
  std::vector<uint8_t>& extra = in_.extra;
  // Stops at depth zero or at the end of the stream; bodies are read only to keep the stream in
  // step and land in extra.
  while (depth > 0 && stream.ReadHeader(header) == 4) {
    const uint16_t id = static_cast<uint16_t>(header[0] | header[1] << 8);
    const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (id >= 0x8000) throw EXLSError("Bad record in file");
    if (extra.size() < length) extra.resize(length);
    // Chart records such as 0x1009 share the low byte of a BOF; only the real BOF ids nest.
    if (id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809) {
      stream.ReadBodyPlain(extra.data(), length);
      ++depth;
    } else {
      stream.ReadBody(extra.data(), length);
      if (id == kEof) --depth;
    }
  }
}

bool TBiffRecordReader::HandleEof() {
  formulas_.ClearSharedFormulas();
  inWorksheet_ = false;
  // Ends the loop when no BOUNDSHEET was seen or the last listed substream has ended; with two
  // names, the EOF at substreamIndex_ 1 stops reading.
  return !(sheetNames_.empty() || substreamIndex_ >= static_cast<int>(sheetNames_.size()) - 1);
}

void TBiffRecordReader::NameSheet(int index, const std::string& name, int visibility) {
  std::vector<TSheet>& sheets = wb_.Sheets();
  if (index >= static_cast<int>(sheets.size()))
    throw EXLSError(Format("List index out of bounds (%d)", index));
  // The names given so far, folded, in a hash map: a workbook of many thousand sheets costs no
  // more per sheet than one of three.
  if (!name.empty()) {
    // A folded name may be given again to the same index; another index with the same folded name
    // throws, and empty names are never registered.
    const auto [it, added] = sheetNamesGiven_.try_emplace(FoldedSheetName(name), index);
    if (!added && it->second != index)
      throw EXLSError("Sheet name \"" + name + "\" allready exists");
  }
  sheets[static_cast<size_t>(index)].name = name;
  sheets[static_cast<size_t>(index)].visibility = visibility;
  wb_.Worksheets().WorksheetData(index).SetName(name);
}

void TBiffRecordReader::HandleBoundSheet() {
  const TBiffRecord& r = in_.record;
  // Shorter records are ignored; fields read past Length() up to the body slack are zero, so byte
  // 7 of a 7-byte record reads as 0.
  if (r.Length() < 7) return;
  const uint8_t typeByte = r[5];
  const size_t count = r[6];
  std::string name;
  int visibility;
  if (in_.Version() >= xvExcel97) {
    visibility = r[4] & 3;
    // Flag 0 means 8-bit text and 1 UTF-16 text after byte 7; any other value is read as 8-bit
    // text starting at byte 7.
    const uint8_t flags = r[7];
    if (flags == 0)
      name = r.StringAt(8, count, false);
    else if (flags == 1)
      name = r.StringAt(8, count, true);
    else
      name = r.StringAt(7, count, false);
  } else {
    visibility = typeByte & 3;
    // Before Excel 97 the name is 8-bit text decoded by the code page in effect.
    name = in_.text.At(r, 7, count);
  }
  // Every entry is kept, charts included, so that substreamIndex_ indexes this list.
  sheetNames_.push_back({name, visibility});
  // Only entries whose type byte has bit 1 clear get a sheet and worksheet data.
  if ((typeByte & 2) == 0) {
    wb_.Sheets().emplace_back();
    wb_.Worksheets().AddWorksheet().SetName(name);
  }
}

void TBiffRecordReader::HandleFilePass() {
  const TBiffRecord& r = in_.record;
  // Only encryption type 1 is read; Error does not return to this code.
  if (r.Length() < 2 || r.U16(0) != 1) Error(1002, "Unknown type of encryption");
  const std::string missing =
      std::string(
          "File is encrypted, password missing. If you think the file is unencrypted, "
          "try \"") +
      kDefaultPassword + "\"";
  // With neither a callback nor a password, only the default password is tried.
  if (!wb_.OnPassword() && wb_.Password().empty()) {
    if (!in_.stream.SetPassword(r.Data(), r.Length(), Utf8ToUtf16(kDefaultPassword)))
      Error(1003, missing);
    wb_.SetOpenedWithPassword(kDefaultPassword);
    return;
  }
  std::string password = wb_.Password();
  // The callback gets the given password and may replace it; an empty result fails.
  if (wb_.OnPassword()) wb_.OnPassword()(wb_, password);
  if (password.empty()) Error(1003, missing);
  if (!in_.stream.SetPassword(r.Data(), r.Length(), Utf8ToUtf16(password)))
    Error(1004, "File is encrypted, password is wrong.");
  wb_.SetOpenedWithPassword(password);
}

void TBiffRecordReader::HandleDrawingGroup() {
  // The drawing data of the workbook is taken as one piece that may run on over CONTINUE
  // records: the container header gives its length. Nothing of it is kept; reading it whole
  // keeps the loop in step. Whatever is left of the last physical record is passed over.
  TXLSStream& stream = in_.stream;
  std::vector<uint8_t>& extra = in_.extra;
  const size_t firstLength = in_.record.Length();
  stream.BeginContinued();
  try {
    uint8_t head[8] = {};
    // The container header is read only when the first record holds all 8 of its bytes.
    size_t got = firstLength >= 8 ? stream.ReadBody(head, 8) : 0;
    if (got == 8) {
      // The length the container header declares, but no more than the stream still holds.
      size_t remaining = head[4] | head[5] << 8 | head[6] << 16 | size_t{head[7]} << 24;
      remaining = std::min(remaining, stream.Size() - stream.Position());
      if (extra.size() < kMaxBody8) extra.resize(kMaxBody8);
      while (remaining) {
        // Reads at most one largest record body at a time into extra; a short read means the
        // stream ran out.
        const size_t k = std::min(remaining, kMaxBody8);
        const size_t n = stream.ReadBody(extra.data(), k);
        if (n == 0) break;
        remaining -= std::min(n, remaining);
        if (n < k) break;
      }
    }
    // Whatever is left of the last physical record is read after leaving continued mode, so the
    // next header lines up.
    const size_t recordLength = stream.LastHeaderLength();
    const size_t used = stream.ContinuedCount();
    stream.EndContinued();
    if (recordLength > used) {
      if (extra.size() < recordLength - used) extra.resize(recordLength - used);
      stream.ReadBody(extra.data(), recordLength - used);
    }
  } catch (...) {
    // Continued mode is left on failure as well before the error is passed on.
    stream.EndContinued();
    throw;
  }
}

}  // namespace vantrel
