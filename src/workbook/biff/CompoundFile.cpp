/*
 * Reads a compound file from memory or from a reopened stream and hands out the streams at its
 * root. Parse checks the header, builds the allocation table from the DIFAT, reads the directory,
 * the mini stream and the mini allocation table, then walks the root's sibling tree and claims
 * each stream's sector chain. Each sector gets one owner mark as a chain is walked, so a loop, a
 * shared sector or a link out of range is reported as damage instead of being followed. OpenStream
 * copies a stream into memory. TakeStream can instead hand over the whole file or source when the
 * stream's sectors are contiguous, and it leaves this object empty.
 */
#include "workbook/biff/CompoundFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/Format.h"
#include "base/TextCodec.h"
#include "workbook/XLSError.h"

namespace vantrel {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderDifatCount = 109;
constexpr size_t kEntrySize = 128;
// Passed as Claim's `needed` to walk a chain to its end marker instead of stopping after a count.
constexpr size_t kWholeChain = SIZE_MAX;

// Owner marks of sectors: what part of the file a sector belongs to. A stream's mark is
// kOwnerStream plus its directory index.
constexpr uint32_t kOwnerNone = 0;
constexpr uint32_t kOwnerDifat = 1;
constexpr uint32_t kOwnerFat = 2;
constexpr uint32_t kOwnerDirectory = 3;
constexpr uint32_t kOwnerMiniFat = 4;
constexpr uint32_t kOwnerMiniStream = 5;
// Streams start above the fixed marks, so the stream at directory index 3 gets mark 19 and never
// collides with them.
constexpr uint32_t kOwnerStream = 16;

// Little-endian reads: the lowest byte comes first, so the bytes 34 12 read as 0x1234.
uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) {
  return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

[[noreturn]] void Damaged(const char* what) {
  throw EXLSError(TXLSErrorKind::Damaged, Format("The compound file is damaged: %s", what));
}

// Upper-cases ASCII letters and the Latin-1 range 0xE0 to 0xFE except 0xF7 by subtracting 0x20;
// for example, u'a' (0x61) becomes 0x41. Other characters are returned unchanged.
char16_t FoldCase(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c;
}

// Compares case-insensitively, reading each byte of the 8-bit name as a Latin-1 code point; names
// of different lengths never match.
bool SameName(std::u16string_view a, std::string_view asciiName) {
  if (a.size() != asciiName.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(static_cast<unsigned char>(asciiName[i]))) return false;
  return true;
}

}  // namespace

// ---- TCompoundStream ----

TCompoundStream::TCompoundStream(std::vector<uint8_t> data) : data_(std::move(data)) {
  // The whole vector is the stream: the window covers all of it, so a read never has to leave it.
  size_ = data_.size();
  window_ = data_.data();
  windowLength_ = size_;
}

// A stream over bytes [begin, begin + size) of a buffer it owns, such as a whole file taken by
// TakeStream; positions count from `begin`.
TCompoundStream::TCompoundStream(std::vector<uint8_t> bytes, size_t begin, size_t size)
    : data_(std::move(bytes)), size_(size) {
  window_ = data_.data() + begin;
  windowLength_ = size;
}

// Reads from `source` starting at file offset `begin`, through a window buffer of kWindowSize
// bytes that only reads fill.
TCompoundStream::TCompoundStream(std::unique_ptr<TStream> source, int64_t begin, size_t size)
    : source_(std::move(source)),
      windowBytes_(new uint8_t[kWindowSize]),
      begin_(begin),
      size_(size) {
  window_ = windowBytes_.get();
}

// Held bytes are all in the window: what is outside lies past the end. From a source, the bytes
// still in the window go first, a large rest is read straight into the caller's buffer and a
// small one refills the window.
size_t TCompoundStream::ReadOutsideWindow(uint8_t* out, size_t count) {
  // Clips the request to the bytes left before size_; a position at or past the end reads nothing.
  count = pos_ < size_ ? std::min(count, size_ - pos_) : 0;
  size_t done = 0;
  while (done < count) {
    const size_t at = pos_ - windowStart_;
    if (pos_ >= windowStart_ && at < windowLength_) {
      const size_t n = std::min(count - done, windowLength_ - at);
      std::memcpy(out + done, window_ + at, n);
      done += n;
      pos_ += n;
      continue;
    }
    // A memory stream has no source, so bytes outside its window end the read short.
    if (!source_) break;
    source_->Seek(begin_ + static_cast<int64_t>(pos_));
    // A rest of kWindowSize bytes or more is read straight into `out` in one call, skipping the
    // window, and the loop ends with whatever the source gave.
    if (count - done >= kWindowSize) {
      const size_t got = source_->ReadFully(out + done, count - done);
      done += got;
      pos_ += got;
      break;
    }
    // A smaller rest refills the window from pos_, clipped to the stream's end, and the loop
    // copies from it; a source that gives nothing ends the read.
    windowStart_ = pos_;
    windowLength_ = source_->ReadFully(windowBytes_.get(), std::min(kWindowSize, size_ - pos_));
    if (windowLength_ == 0) break;
  }
  return done;
}

size_t TCompoundStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == SEEK_CUR) base = static_cast<int64_t>(pos_);
  if (origin == SEEK_END) base = static_cast<int64_t>(size_);
  // The target is clamped to [0, size_]: Seek(-10, SEEK_SET) lands on 0 and Seek(5, SEEK_END)
  // lands on size_. Any origin other than SEEK_CUR or SEEK_END counts from the start.
  const int64_t target = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(size_));
  pos_ = static_cast<size_t>(target);
  return pos_;
}

// ---- TCompoundFile ----

bool TCompoundFile::HasSignature(const uint8_t* data, size_t size) {
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool TCompoundFile::IsCompoundFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t head[sizeof kSignature];
  // A file that cannot be opened, or that is shorter than the signature, is not a compound file.
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  return HasSignature(head, sizeof head);
}

void TCompoundFile::OpenMemory(std::vector<uint8_t> data) {
  *this = TCompoundFile();
  file_ = std::move(data);
  fileSize_ = file_.size();
  if (fileSize_) std::memcpy(header_, file_.data(), std::min(fileSize_, sizeof header_));
  Parse();
}

void TCompoundFile::Open(TStream& source) {
  const int64_t base = source.Position();
  const int64_t size = std::max<int64_t>(source.Size() - base, 0);
  // A stream of its own lets sectors be read on demand instead of copying the whole file.
  std::unique_ptr<TStream> own = source.Reopen();
  if (!own) {
    // Without a stream of its own the file is copied through the caller's, which is left where
    // it was.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    bytes.resize(source.ReadFully(bytes.data(), bytes.size()));
    source.Seek(base);
    OpenMemory(std::move(bytes));
    return;
  }
  *this = TCompoundFile();
  source_ = std::move(own);
  base_ = base;
  source_->Seek(base_);
  const size_t got =
      source_->ReadFully(header_, std::min(static_cast<size_t>(size), sizeof header_));
  // A file shorter than its header is refused as cut short, whatever its size said.
  fileSize_ = got < sizeof header_ ? got : static_cast<size_t>(size);
  Parse();
}

uint32_t TCompoundFile::Entry32(size_t offset) const {
  return Get32(header_ + offset);
}

const uint8_t* TCompoundFile::SectorPtr(uint32_t sector, size_t& available) const {
  // Sector n starts at (n + 1) * sectorSize_ because the header comes first: with 512-byte
  // sectors, sector 0 starts at 512 and sector 3 at 2,048.
  const size_t offset = (static_cast<size_t>(sector) + 1) * sectorSize_;
  if (offset >= fileSize_) {
    available = 0;
    return nullptr;
  }
  available = std::min<size_t>(sectorSize_, fileSize_ - offset);
  // From a source, the bytes land in sector_, which the next call overwrites, so the returned
  // pointer is good only until then.
  if (!source_) return file_.data() + offset;
  sector_.resize(sectorSize_);
  source_->Seek(base_ + static_cast<int64_t>(offset));
  available = source_->ReadFully(sector_.data(), available);
  return sector_.data();
}

// Walks a chain through `table` from `start` and marks each sector with `owner`, stopping at the
// end marker or after `needed` sectors. A sector past the limit, one already marked by this owner
// (a loop) or one marked by another owner throws Damaged, naming the chain by `what`. A start of
// kFreeSector gives an empty chain.
std::vector<uint32_t> TCompoundFile::Claim(uint32_t start, const std::vector<uint32_t>& table,
                                           size_t limit, std::vector<uint32_t>& owners,
                                           uint32_t owner, size_t needed, const char* what) const {
  std::vector<uint32_t> chain;
  if (start == kFreeSector) return chain;
  // The bound is the smallest of the three, so table[sector] and owners[sector] stay in range; a
  // free-sector link inside a chain fails this test as well.
  limit = std::min({limit, table.size(), owners.size()});
  for (uint32_t sector = start; sector != kEndOfChain && chain.size() < needed;
       sector = table[sector]) {
    if (sector >= limit)
      throw EXLSError(
          TXLSErrorKind::Damaged,
          Format("The compound file is damaged: the %s chain points outside the file", what));
    if (owners[sector] == owner)
      throw EXLSError(TXLSErrorKind::Damaged,
                      Format("The compound file is damaged: the %s chain loops", what));
    if (owners[sector] != kOwnerNone)
      throw EXLSError(TXLSErrorKind::Damaged,
                      Format("The compound file is damaged: the %s chain shares a sector with "
                             "another chain",
                             what));
    // Marks stay after the walk, so a later chain that reaches these sectors is refused as sharing
    // them.
    owners[sector] = owner;
    chain.push_back(sector);
  }
  return chain;
}

// Reads `count` consecutive sectors from `first`, at most `bytes` bytes; bytes past the end of the
// file are not written.
void TCompoundFile::ReadRun(uint32_t first, size_t count, uint8_t* out, size_t bytes) const {
  const size_t offset = (static_cast<size_t>(first) + 1) * sectorSize_;
  if (offset >= fileSize_) return;
  const size_t n = std::min({bytes, count * sectorSize_, fileSize_ - offset});
  if (!source_) {
    std::memcpy(out, file_.data() + offset, n);
    return;
  }
  source_->Seek(base_ + static_cast<int64_t>(offset));
  source_->ReadFully(out, n);
}

std::vector<uint8_t> TCompoundFile::ReadChain(const std::vector<uint32_t>& chain, size_t sectorSize,
                                              bool mini, uint64_t size) const {
  // A size larger than the chain can hold is damage; for example, 1,000 bytes over one 512-byte
  // sector.
  if (size > static_cast<uint64_t>(chain.size()) * sectorSize)
    Damaged("a stream is longer than its sector chain");
  std::vector<uint8_t> out(static_cast<size_t>(size));
  size_t done = 0;
  for (size_t k = 0; k < chain.size() && done < out.size();) {
    if (mini) {
      // Mini sectors are copied one at a time from the mini stream held in memory; chain[k] counts
      // in mini-sector units.
      const size_t want = std::min(sectorSize, out.size() - done);
      std::memcpy(out.data() + done,
                  miniStream_.data() + static_cast<size_t>(chain[k]) * sectorSize, want);
      done += want;
      ++k;
      continue;
    }
    // Sectors that follow each other in the file are read in one go; what the file does not
    // hold stays zero.
    size_t run = 1;
    while (k + run < chain.size() && chain[k + run] == chain[k] + run) ++run;
    const size_t want = std::min(run * sectorSize, out.size() - done);
    ReadRun(chain[k], run, out.data() + done, want);
    done += want;
    k += run;
  }
  return out;
}

void TCompoundFile::Parse() {
  if (!HasSignature(header_, fileSize_)) Damaged("the signature is missing");
  if (fileSize_ < 512) Damaged("the header is cut short");
  const uint8_t* h = header_;
  const uint16_t major = Get16(h + 26);
  const uint16_t sectorShift = Get16(h + 30);
  const uint16_t miniShift = Get16(h + 32);
  // Only shifts 9 and 12 (512 and 4,096 bytes) are accepted; a mini sector must be at least 4
  // bytes and smaller than a sector.
  if (sectorShift != 9 && sectorShift != 12) Damaged("the sector size is not 512 or 4096 bytes");
  if (miniShift < 2 || miniShift >= sectorShift) Damaged("the mini sector size is invalid");
  sectorSize_ = 1u << sectorShift;
  miniSectorSize_ = 1u << miniShift;
  // Streams shorter than this size live in the mini stream; longer ones live in regular sectors.
  miniCutoff_ = Get32(h + 56);
  if (fileSize_ <= sectorSize_) Damaged("the file holds no sector");
  // Counts the sectors after the header and rounds a cut-short last sector up: a 1,300-byte file
  // with 512-byte sectors holds (1300 - 512 + 511) / 512 = 2.
  sectorCount_ = (fileSize_ - sectorSize_ + sectorSize_ - 1) / sectorSize_;
  owner_.assign(sectorCount_, kOwnerNone);

  // The allocation table, from the sectors that the header's DIFAT and the DIFAT sectors list.
  std::vector<uint32_t> fatSectors;
  ReadDifat(fatSectors);
  // Each allocation-table sector holds sectorSize_ / 4 entries of 32 bits, which is 128 for a
  // 512-byte sector.
  fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
  for (uint32_t s : fatSectors) {
    if (s >= sectorCount_) Damaged("an allocation-table sector lies outside the file");
    if (owner_[s] == kOwnerFat) Damaged("an allocation-table sector is listed twice");
    if (owner_[s] != kOwnerNone) Damaged("an allocation-table sector is also a DIFAT sector");
    owner_[s] = kOwnerFat;
    size_t available = 0;
    const uint8_t* p = SectorPtr(s, available);
    for (size_t i = 0; i < sectorSize_ / 4; ++i)
      fat_.push_back(4 * i + 4 <= available ? Get32(p + 4 * i) : kFreeSector);
  }

  // The directory.
  const std::vector<uint32_t> dirChain =
      Claim(Get32(h + 48), fat_, sectorCount_, owner_, kOwnerDirectory, kWholeChain, "directory");
  if (dirChain.empty()) Damaged("the directory is missing");
  const std::vector<uint8_t> dir =
      ReadChain(dirChain, sectorSize_, false, dirChain.size() * uint64_t{sectorSize_});
  // Each entry is 128 bytes: four per 512-byte sector and 32 per 4,096-byte sector.
  entries_.resize(dir.size() / kEntrySize);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const uint8_t* e = dir.data() + i * kEntrySize;
    TEntry& entry = entries_[i];
    // The stored byte length is capped at the 64-byte name field; the name ends at the first zero
    // character or at that length.
    const size_t nameBytes = std::min<size_t>(Get16(e + 64), 64);
    for (size_t k = 0; k + 1 < nameBytes; k += 2) {
      const char16_t c = Get16(e + k);
      if (c == 0) break;
      entry.name.push_back(c);
    }
    entry.type = e[66];
    entry.left = Get32(e + 68);
    entry.right = Get32(e + 72);
    entry.child = Get32(e + 76);
    entry.start = Get32(e + 116);
    // Version 3 files keep only the low 32 bits; some writers leave garbage in the high ones.
    entry.size = major == 3 ? Get32(e + 120) : Get64(e + 120);
  }
  // The directory chain is not empty, so at least one sector's worth of entries exists here.
  if (entries_[0].type != 5) Damaged("the first directory entry is no root storage");

  // The mini stream (the root's stream) and its allocation table. The mini stream cannot be
  // longer than the file.
  const TEntry& root = entries_[0];
  // The cap keeps a stored root size from asking for more bytes than the file's sectors hold; for
  // example, 4 sectors of 512 bytes cap it at 2,048.
  const uint64_t miniSize = std::min<uint64_t>(root.size, uint64_t{sectorCount_} * sectorSize_);
  const std::vector<uint32_t> miniChain =
      Claim(root.start, fat_, sectorCount_, owner_, kOwnerMiniStream,
            static_cast<size_t>((miniSize + sectorSize_ - 1) / sectorSize_), "mini stream");
  miniStream_ = ReadChain(miniChain, sectorSize_, false, miniSize);
  // There is one owner mark per whole mini sector held; a partial last mini sector gets none.
  miniOwner_.assign(miniStream_.size() / miniSectorSize_, kOwnerNone);
  const std::vector<uint32_t> miniFatChain =
      Claim(Get32(h + 60), fat_, sectorCount_, owner_, kOwnerMiniFat, kWholeChain,
            "mini allocation table");
  const std::vector<uint8_t> miniFatBytes =
      ReadChain(miniFatChain, sectorSize_, false, miniFatChain.size() * uint64_t{sectorSize_});
  miniFat_.assign(miniFatBytes.size() / 4, kFreeSector);
  for (size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = Get32(miniFatBytes.data() + 4 * i);

  // The elements below the root: walk the sibling tree, refusing loops.
  std::vector<bool> seen(entries_.size());
  std::vector<uint32_t> pending;
  if (root.child != kNoStream) pending.push_back(root.child);
  // The walk uses an explicit stack, and `seen` turns any entry reached a second time into damage,
  // so a cyclic directory ends the parse.
  while (!pending.empty()) {
    const uint32_t i = pending.back();
    pending.pop_back();
    if (i >= entries_.size()) Damaged("a directory entry points outside the directory");
    if (seen[i]) Damaged("the directory loops");
    seen[i] = true;
    // Storages and streams are both listed; child links of these entries are not followed, so only
    // the root's level is walked.
    rootChildren_.push_back(static_cast<int>(i));
    if (entries_[i].right != kNoStream) pending.push_back(entries_[i].right);
    if (entries_[i].left != kNoStream) pending.push_back(entries_[i].left);
  }
  // The sort gives directory order, which ClaimRootStreams claims in and FindRootChild searches
  // in.
  std::sort(rootChildren_.begin(), rootChildren_.end());
  ClaimRootStreams();
}

// The sectors of the allocation table: up to 109 in the header, the rest in the DIFAT sectors,
// each of which links to the next in its last entry. Every DIFAT sector is marked as it is read,
// so the walk ends after at most as many sectors as the file holds.
void TCompoundFile::ReadDifat(std::vector<uint32_t>& fatSectors) {
  const uint8_t* h = header_;
  const uint32_t fatSectorCount = Get32(h + 44);
  // A count above the file's sector count is refused before any list is built.
  if (fatSectorCount > sectorCount_) Damaged("the allocation table is larger than the file");
  fatSectors.reserve(fatSectorCount);
  // The header lists the first sector numbers itself, starting at byte 76.
  for (size_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatSectorCount; ++i)
    fatSectors.push_back(Entry32(76 + 4 * i));
  uint32_t difat = Get32(h + 68);
  // The last 32-bit entry of a DIFAT sector links to the next one, so a 512-byte sector lists 127
  // allocation-table sectors.
  const size_t perDifat = sectorSize_ / 4 - 1;
  while (fatSectors.size() < fatSectorCount) {
    if (difat >= sectorCount_) Damaged("the DIFAT chain points outside the file");
    if (owner_[difat] == kOwnerDifat) Damaged("the DIFAT chain loops");
    owner_[difat] = kOwnerDifat;
    size_t available = 0;
    const uint8_t* p = SectorPtr(difat, available);
    // A DIFAT sector must be whole, since its link sits in its last four bytes.
    if (available < sectorSize_) Damaged("a DIFAT sector is cut short");
    for (size_t i = 0; i < perDifat && fatSectors.size() < fatSectorCount; ++i)
      fatSectors.push_back(Get32(p + 4 * i));
    difat = Get32(p + 4 * perDifat);
  }
}

// Walks the chain of every stream of the root storage as far as its size needs, in directory
// order. A stream whose chain is damaged keeps the damage for OpenStream to report; the other
// streams stay readable.
void TCompoundFile::ClaimRootStreams() {
  const size_t miniSectors = miniOwner_.size();
  for (int i : rootChildren_) {
    TEntry& e = entries_[static_cast<size_t>(i)];
    // Only stream entries (type 2) holding bytes get a chain.
    if (e.type != 2 || e.size == 0) continue;
    const bool mini = e.size < miniCutoff_;
    const size_t unit = mini ? miniSectorSize_ : sectorSize_;
    const size_t limit = mini ? miniSectors : sectorCount_;
    // For example, a 5,000-byte stream in 512-byte sectors needs (5000 + 511) / 512 = 10 sectors.
    const uint64_t needed = (e.size + unit - 1) / unit;
    try {
      if (needed > limit) Damaged("a stream is longer than its sector chain");
      e.chain =
          Claim(e.start, mini ? miniFat_ : fat_, limit, mini ? miniOwner_ : owner_,
                kOwnerStream + static_cast<uint32_t>(i), static_cast<size_t>(needed), "stream");
      // A chain that reaches its end marker before `needed` sectors is too short for the size.
      if (e.chain.size() < needed) Damaged("a stream is longer than its sector chain");
    } catch (const EXLSError& damage) {
      e.chain.clear();
      e.damage = damage.what();
    }
  }
}

int TCompoundFile::FindRootChild(std::string_view name) const {
  for (int i : rootChildren_) {
    const TEntry& e = entries_[static_cast<size_t>(i)];
    // Only streams match, and the lowest directory index wins when names repeat.
    if (e.type == 2 && SameName(e.name, name)) return i;
  }
  return -1;
}

bool TCompoundFile::HasStream(std::string_view name) const {
  return FindRootChild(name) >= 0;
}

TCompoundStream TCompoundFile::OpenStream(std::string_view name) const {
  const int i = FindRootChild(name);
  if (i < 0)
    throw EXLSError(Format("The compound file has no stream \"%.*s\"",
                           static_cast<int>(name.size()), name.data()));
  const TEntry& e = entries_[static_cast<size_t>(i)];
  // A stream whose chain was damaged reports that damage every time it is opened.
  if (!e.damage.empty()) throw EXLSError(TXLSErrorKind::Damaged, e.damage);
  const bool mini = e.size < miniCutoff_;
  return TCompoundStream(
      ReadChain(e.chain, mini ? miniSectorSize_ : sectorSize_, mini, e.chain.empty() ? 0 : e.size));
}

TCompoundStream TCompoundFile::TakeStream(std::string_view name) {
  const int i = FindRootChild(name);
  if (i < 0) return OpenStream(name);  // the same error
  const TEntry& e = entries_[static_cast<size_t>(i)];
  // The stream can stay in place only when it is undamaged, in regular sectors, and its sectors
  // follow one another; it is then the file bytes [begin, begin + size).
  bool inPlace = e.damage.empty() && e.size >= miniCutoff_ && !e.chain.empty();
  for (size_t k = 1; inPlace && k < e.chain.size(); ++k) inPlace = e.chain[k] == e.chain[k - 1] + 1;
  // For example, a chain starting at sector 4 with 512-byte sectors begins at byte 2,560.
  const size_t begin = inPlace ? (static_cast<size_t>(e.chain[0]) + 1) * sectorSize_ : 0;
  // A file cut short inside the stream's last sector is read through a copy, which ends in zeros.
  if (!inPlace || begin > fileSize_ || e.size > fileSize_ - begin) {
    TCompoundStream copy = OpenStream(name);
    *this = TCompoundFile();
    return copy;
  }
  // The source or the file buffer moves into the stream, so this object is reset and can open no
  // further stream.
  TCompoundStream stream =
      source_ ? TCompoundStream(std::move(source_), base_ + static_cast<int64_t>(begin),
                                static_cast<size_t>(e.size))
              : TCompoundStream(std::move(file_), begin, static_cast<size_t>(e.size));
  *this = TCompoundFile();
  return stream;
}

std::vector<std::string> TCompoundFile::RootElementNames() const {
  std::vector<std::string> names;
  // Storages are listed as well as streams, in directory order, converted from UTF-16 to UTF-8.
  for (int i : rootChildren_) names.push_back(Utf16ToUtf8(entries_[static_cast<size_t>(i)].name));
  return names;
}

}  // namespace vantrel
