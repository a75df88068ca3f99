#include "workbook/biff/BiffSstReader.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "workbook/SharedStrings.h"
#include "workbook/XLSError.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStream.h"
#include "workbook/biff/BiffStyleDefaults.h"

namespace vantrel {

using namespace biff;

namespace {

// One physical record of the table at a time: the SST body, then each CONTINUE body.
class TSstSource {
 public:
  TSstSource(TXLSStream& stream, std::vector<uint8_t>& buffer, size_t firstLength)
      : stream_(stream), buf_(buffer) {
    Load(firstLength);
  }

  size_t Left() const { return len_ - pos_; }
  const uint8_t* Here() const { return buf_.data() + pos_; }
  void Advance(size_t n) { pos_ += n; }

  // Moves to the next CONTINUE record; false when the next record is something else (it is then
  // left unread).
  bool Next() {
    if (stream_.PeekId() != kContinue) return false;
    uint8_t header[4];
    stream_.ReadHeader(header);
    Load(static_cast<size_t>(header[2] | header[3] << 8));
    return true;
  }
  void NextOrFail() {
    if (!Next()) throw EXLSError("CONTINUE record is missing in SST");
  }

  // Bytes that are no characters (counts, runs, phonetic data): they run on into CONTINUE
  // records without a width byte.
  void Read(uint8_t* out, size_t n) {
    while (n) {
      if (!Left()) NextOrFail();
      const size_t k = std::min(n, Left());
      if (k == 0) continue;  // an empty CONTINUE record
      if (out) {
        std::memcpy(out, Here(), k);
        out += k;
      }
      Advance(k);
      n -= k;
    }
  }

 private:
  // A record cut short by the end of the stream holds only the bytes that are there.
  void Load(size_t length) {
    if (buf_.size() < length) buf_.resize(length);
    len_ = stream_.ReadBody(buf_.data(), length);
    pos_ = 0;
  }

  TXLSStream& stream_;
  std::vector<uint8_t>& buf_;
  size_t len_ = 0;
  size_t pos_ = 0;
};

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
  return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16;
}

}  // namespace

void TBiffSstReader::Read(TXLSStream& stream, size_t length) {
  TSstSource src(stream, buffer_, length);
  uint8_t head[8];
  src.Read(head, 8);
  const uint32_t announced = Get32(head + 4);
  if (announced & 0x80000000u) return;

  std::vector<uint8_t> narrow;
  std::u16string wide;
  std::vector<TFontRun> runs;
  for (uint32_t i = 0; i < announced; ++i) {
    // A table that announces more strings than it holds ends with its last record.
    if (!src.Left() && !src.Next()) break;
    uint8_t sh[3];
    src.Read(sh, 3);
    const size_t count = Get16(sh);
    const uint8_t flags = sh[2];
    if (flags & ~0x0D) throw EXLSError(Format("STT: Unhandled string type in Read (%.2X)", flags));
    size_t runCount = 0, phoneticSize = 0;
    if (flags & 0x08) {
      uint8_t b[2];
      src.Read(b, 2);
      runCount = Get16(b);
    }
    if (flags & 0x04) {
      uint8_t b[4];
      src.Read(b, 4);
      phoneticSize = Get32(b);
    }

    const bool utf16 = flags & 0x01;
    const size_t width = utf16 ? 2 : 1;
    const uint8_t* whole = nullptr;
    bool isWide = utf16;
    if (src.Left() >= count * width) {
      whole = src.Here();
      src.Advance(count * width);
    } else {
      // Characters cut by a record boundary: each continued piece begins with its own width byte;
      // one UTF-16 piece makes the whole string UTF-16.
      narrow.clear();
      wide.clear();
      size_t missing = count;
      bool pieceWide = utf16;
      for (bool first = true; missing; first = false) {
        if (!first) {
          src.NextOrFail();
          uint8_t w;
          src.Read(&w, 1);
          pieceWide = w & 1;
        }
        const size_t pw = pieceWide ? 2 : 1;
        const size_t take = std::min(missing, src.Left() / pw);
        if (pieceWide && !isWide) {
          wide.assign(narrow.begin(), narrow.end());
          isWide = true;
        }
        const uint8_t* p = src.Here();
        if (isWide) {
          for (size_t k = 0; k < take; ++k)
            wide.push_back(pieceWide ? static_cast<char16_t>(Get16(p + 2 * k)) : p[k]);
        } else {
          narrow.insert(narrow.end(), p, p + take);
        }
        src.Advance(take * pw);
        missing -= take;
        if (missing && src.Left()) src.Advance(src.Left());  // an odd byte left over
      }
    }

    if (whole && (runCount || phoneticSize)) {
      // Runs and phonetic data may load the next record into the buffer: keep the characters.
      if (utf16) {
        wide.resize(count);
        std::memcpy(wide.data(), whole, 2 * count);
      } else {
        narrow.assign(whole, whole + count);
      }
      whole = nullptr;
    }
    // Runs are taken one at a time: the list grows with the bytes that are there, never with
    // the count the string announces.
    runs.clear();
    for (size_t k = 0; k < runCount; ++k) {
      uint8_t run[4];
      src.Read(run, 4);
      const int index = BiffFontIndex(styles_, Get16(run + 2));
      runs.push_back({Get16(run), static_cast<uint32_t>(std::max(index, 0))});
    }
    if (phoneticSize) src.Read(nullptr, phoneticSize);

    if (whole) {
      if (runs.empty()) {
        if (utf16) {
          wide.resize(count);
          std::memcpy(wide.data(), whole, 2 * count);
          strings_.AppendRaw16(count, wide.data());
        } else {
          strings_.AppendRaw8(count, whole);
        }
        continue;
      }
      if (utf16) {
        wide.resize(count);
        std::memcpy(wide.data(), whole, 2 * count);
      } else {
        wide.assign(whole, whole + count);
      }
    } else if (!isWide) {
      if (runs.empty()) {
        strings_.AppendRaw8(narrow.size(), narrow.data());
        continue;
      }
      wide.assign(narrow.begin(), narrow.end());
    } else if (runs.empty()) {
      strings_.AppendRaw16(wide.size(), wide.data());
      continue;
    }
    strings_.AppendFormatted16(wide.size(), wide.data(), runs);
  }
  // Whatever the table leaves in its last record is passed over.
  src.Advance(src.Left());
}

}  // namespace vantrel
