#pragma once
// A reader of compound files (the OLE2 structured-storage container that holds the "Workbook" or
// "Book" stream of an .xls file).
//
// Opening checks the header and reads the sector allocation table (through the DIFAT, including
// DIFAT sectors), the mini allocation table and the directory, and walks the chain of every stream
// of the root storage. Every sector gets one owner mark as the chains are walked (DIFAT,
// allocation table, directory, mini allocation table, mini stream, each stream), so a chain that
// loops or claims a sector another chain holds is caught in the same single pass; a chain that
// leaves the file is caught as well. Nothing is sized from a count in the file without checking
// it against the bytes the file holds. Streams of the root storage are found by name (compared
// without regard to case, as the container's own rules say) and handed out as a TCompoundStream.
//
// The file is either held in memory or read from its source as needed: then only the sectors of
// the tables and the directory are read at the open, and a stream that fills one run of whole
// sectors (the workbook stream nearly always does) is read from the file through a window, so a
// large workbook is neither copied into memory as a whole nor faulted in page by page.
//
// Headers that strict readers refuse but real writers produce are accepted: a non-zero CLSID, a
// byte-order mark other than FE FF, 512- and 4096-byte sectors, a last sector cut short by the end
// of the file (the missing bytes read as zero).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Stream.h"

namespace vantrel {

// The bytes of one stream, with a read position. It holds the stream's own bytes, or the bytes of
// a whole file of which the stream is the run [begin, begin + size), or reads that run from a
// source through a window of kWindowSize bytes. A source that ends early (the file was cut short
// while it was read) ends the stream there.
class TCompoundStream {
 public:
  static constexpr size_t kWindowSize = 131072;

  TCompoundStream() = default;
  explicit TCompoundStream(std::vector<uint8_t> data);
  // `begin + size` must not pass the end of `bytes`.
  TCompoundStream(std::vector<uint8_t> bytes, size_t begin, size_t size);
  TCompoundStream(std::unique_ptr<TStream> source, int64_t begin, size_t size);
  TCompoundStream(TCompoundStream&&) noexcept = default;
  TCompoundStream& operator=(TCompoundStream&&) noexcept = default;

  // Fewer bytes at the end of the stream. The case of bytes already in the window is inline: the
  // record walk reads every record header and body through it.
  size_t Read(void* buffer, size_t count) {
    const size_t at = pos_ - windowStart_;
    if (pos_ >= windowStart_ && at <= windowLength_ && count <= windowLength_ - at) {
      if (count) std::memcpy(buffer, window_ + at, count);
      pos_ += count;
      return count;
    }
    return ReadOutsideWindow(static_cast<uint8_t*>(buffer), count);
  }
  size_t Seek(int64_t offset, int origin);  // origin: SEEK_SET, SEEK_CUR, SEEK_END; clamped
  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }

 private:
  size_t ReadOutsideWindow(uint8_t* buffer, size_t count);

  std::vector<uint8_t> data_;
  std::unique_ptr<TStream> source_;
  std::unique_ptr<uint8_t[]> windowBytes_;
  int64_t begin_ = 0;  // of the run in the source
  size_t size_ = 0;
  size_t pos_ = 0;
  // The stream positions [windowStart_, windowStart_ + windowLength_) are at window_.
  const uint8_t* window_ = nullptr;
  size_t windowStart_ = 0;
  size_t windowLength_ = 0;
};

class TCompoundFile {
 public:
  // True when the bytes begin with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
  static bool HasSignature(const uint8_t* data, size_t size);
  // True when the file exists, can be read and begins with the signature.
  static bool IsCompoundFile(const std::string& path);

  // Takes an in-memory copy of a file; EXLSError when it is no sound compound file. A damaged
  // chain of one stream does not stop the open: OpenStream of that stream fails with the damage
  // instead.
  void OpenMemory(std::vector<uint8_t> data);
  // Opens the file in `source` from its position to its end, reading it as needed through a
  // stream of its own over the same bytes (TStream::Reopen); a source that cannot give one is
  // copied into memory. The source must outlive the file and the streams taken from it.
  void Open(TStream& source);

  // A stream of the root storage by name (case-insensitive); false when there is none.
  bool HasStream(std::string_view name) const;
  TCompoundStream OpenStream(std::string_view name) const;  // EXLSError when missing
  // The same stream for a caller that needs nothing else from the file: when the stream fills one
  // run of whole sectors, it reads the file's bytes in place (held in memory or from the source)
  // instead of a copy, which would double the memory a large workbook needs. The file is empty
  // afterwards.
  TCompoundStream TakeStream(std::string_view name);

  // Names of every element directly below the root storage, in directory order.
  std::vector<std::string> RootElementNames() const;

  uint32_t SectorSize() const { return sectorSize_; }

 private:
  struct TEntry {
    std::u16string name;
    uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    uint32_t left = 0, right = 0, child = 0;
    uint32_t start = 0;
    uint64_t size = 0;
    // Streams of the root storage, after the open: their sectors in order, or what is wrong.
    std::vector<uint32_t> chain;
    std::string damage;
  };

  // The sectors of one chain, each marked with `owner` in `owners` on the way. Stops at the end
  // of the chain or, when `needed` is not 0, after `needed` sectors. A sector beyond `limit`, one
  // already marked with the same owner (a loop) or with another (a shared sector) is refused.
  std::vector<uint32_t> Claim(uint32_t start, const std::vector<uint32_t>& table, size_t limit,
                              std::vector<uint32_t>& owners, uint32_t owner, size_t needed,
                              const char* what) const;
  void Parse();
  void ReadDifat(std::vector<uint32_t>& fatSectors);
  void ClaimRootStreams();
  uint32_t Entry32(size_t offset) const;
  // One sector's bytes, `available` of them (fewer when the file ends inside it). Read from a
  // source, they stay valid until the next call.
  const uint8_t* SectorPtr(uint32_t sector, size_t& available) const;
  // The `count` sectors from `first` on (a run of the file) into `out`, at most `bytes` of them;
  // bytes the file does not hold stay as they are.
  void ReadRun(uint32_t first, size_t count, uint8_t* out, size_t bytes) const;
  std::vector<uint8_t> ReadChain(const std::vector<uint32_t>& chain, size_t sectorSize, bool mini,
                                 uint64_t size) const;
  int FindRootChild(std::string_view name) const;

  std::vector<uint8_t> file_;        // the file held in memory, or
  std::unique_ptr<TStream> source_;  // the stream it is read from, from offset base_ on
  int64_t base_ = 0;
  size_t fileSize_ = 0;
  uint8_t header_[512] = {};
  mutable std::vector<uint8_t> sector_;  // the last sector read from the source
  uint32_t sectorSize_ = 512;
  uint32_t miniSectorSize_ = 64;
  uint32_t miniCutoff_ = 4096;
  size_t sectorCount_ = 0;  // sectors the file holds after the header
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<uint32_t> owner_;      // owner mark of every sector, 0 while unclaimed
  std::vector<uint32_t> miniOwner_;  // the same for the sectors of the mini stream
  std::vector<TEntry> entries_;
  std::vector<uint8_t> miniStream_;
  std::vector<int> rootChildren_;  // directory indexes of the root's elements
};

}  // namespace vantrel
