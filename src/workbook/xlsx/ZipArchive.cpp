#include "workbook/xlsx/ZipArchive.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/xlsx/InflatePump.h"
#include "workbook/xlsx/ZipInflater.h"

namespace vantrel {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kInflateBufferSize = 65536;
constexpr uint16_t kDeferredSizes = 0x0008;

// Bounds on what inflating may produce, so a small file cannot make the reader produce gigabytes.
// A member that has given more than 100 KiB must have used at least one byte of compressed data
// for every 100 bytes it gave (the ratio of Apache POI's zip-bomb guard; the most a real workbook
// part was seen to reach is about 45). All member reads of one opened archive together, re-reads
// included, may give at most 100 times the archive's size, and never less than 64 MiB: real
// workbooks give 1 to 15 times their size, and no workbook small enough for the floor to matter
// comes near it.
constexpr uint64_t kRatioFreeBytes = 100 * 1024;
constexpr uint64_t kMaxExpansion = 100;
constexpr uint64_t kMinArchiveBudget = 64ull << 20;

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

[[noreturn]] void NotValid() {
  throw EXLSError(TXLSErrorKind::Damaged, "File is not a valid ZIP file");
}
[[noreturn]] void UnknownZip() {
  throw EXLSError(TXLSErrorKind::Damaged, "Unknown zip file");
}

bool ExpandsTooFar(uint64_t in, uint64_t out) {
  return out > kRatioFreeBytes && in * kMaxExpansion < out;
}

bool ReadAt(TStream& s, int64_t offset, void* buffer, size_t count) {
  s.Seek(offset);
  return s.ReadFully(buffer, count) == count;
}

std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

std::atomic<uint64_t> backgroundThreshold{kDefaultBackgroundInflateThreshold};

}  // namespace

void SetBackgroundInflateThreshold(uint64_t bytes) {
  backgroundThreshold.store(bytes, std::memory_order_relaxed);
}

uint64_t BackgroundInflateThreshold() {
  return backgroundThreshold.load(std::memory_order_relaxed);
}

// ---- TXLSZipFile ----

TXLSZipFile::TXLSZipFile(TXLSZipArchive* archive, TCentralDirectoryFile central)
    : archive_(archive), central_(std::move(central)) {}

TXLSZipFile::~TXLSZipFile() = default;

uint32_t TXLSZipFile::CompressedSize() const {
  return (local_.flags & kDeferredSizes) ? central_.compressedSize : local_.compressedSize;
}

uint32_t TXLSZipFile::UncompressedSize() const {
  return (local_.flags & kDeferredSizes) ? central_.uncompressedSize : local_.uncompressedSize;
}

void TXLSZipFile::Open(bool background) {
  Close();
  TStream& s = archive_->Stream();
  s.Seek(local_.dataOffset);
  open_ = true;
  if (central_.method == 0) {
    stored_ = true;
    storedPosition_ = local_.dataOffset;
    storedLeft_ = CompressedSize();
  } else if (central_.method == 8) {
    const uint64_t threshold = BackgroundInflateThreshold();
    if (background && threshold != kNoBackgroundInflate && UncompressedSize() >= threshold) {
      // The thread reads the data through a stream of its own over the same bytes; a stream
      // that cannot give one hands it a copy, as much of the data as the archive holds.
      std::unique_ptr<TStream> source = s.Reopen();
      int64_t start = local_.dataOffset;
      if (!source) {
        const int64_t held = std::max<int64_t>(0, s.Size() - local_.dataOffset);
        std::string data(static_cast<size_t>(std::min<int64_t>(CompressedSize(), held)), '\0');
        data.resize(s.ReadFully(data.data(), data.size()));
        source = std::make_unique<TMemoryStream>(std::move(data));
        start = 0;
      }
      pump_ = std::make_unique<TInflatePump>(std::move(source), start, CompressedSize());
    } else {
      inflater_ = std::make_unique<TZipInflater>(s, local_.dataOffset, CompressedSize());
    }
  }
}

void TXLSZipFile::Close() {
  pump_.reset();
  inflater_.reset();
  stored_ = false;
  open_ = false;
}

size_t TXLSZipFile::Read(void* buffer, size_t count) {
  size_t got;
  if (pump_) {
    got = pump_->Read(buffer, count);
    if (ExpandsTooFar(pump_->TotalIn(), pump_->TotalOut()))
      throw EXLSError(TXLSErrorKind::Limit,
                      Format("ZIP file %s inflates more than 100-fold", Name().c_str()));
  } else if (inflater_) {
    got = inflater_->Read(buffer, count);
    if (ExpandsTooFar(inflater_->TotalIn(), inflater_->TotalOut()))
      throw EXLSError(TXLSErrorKind::Limit,
                      Format("ZIP file %s inflates more than 100-fold", Name().c_str()));
  } else {
    if (!stored_) throw EXLSError("ZIP file is not open");
    const size_t n = std::min<size_t>(count, storedLeft_);
    if (n == 0) return 0;
    TStream& s = archive_->Stream();
    s.Seek(storedPosition_);
    got = s.Read(buffer, n);
    storedPosition_ += static_cast<int64_t>(got);
    storedLeft_ -= static_cast<uint32_t>(got);
  }
  archive_->CountDelivered(got);
  return got;
}

// ---- TXLSOwnerStream ----

TXLSOwnerStream::TXLSOwnerStream(TXLSZipFile* file, std::string name)
    : file_(file), name_(std::move(name)) {}

TXLSOwnerStream::~TXLSOwnerStream() {
  file_->Close();
}

// ---- TXLSZipArchive ----

TXLSZipArchive::TXLSZipArchive() = default;
TXLSZipArchive::~TXLSZipArchive() = default;

void TXLSZipArchive::Close() {
  files_.clear();
  index_.clear();
  stream_ = nullptr;
  mode_ = TMode::Closed;
}

void TXLSZipArchive::OpenRead(TStream& stream) {
  Close();
  stream_ = &stream;
  mode_ = TMode::Reading;
  delivered_ = 0;
  budget_ = std::max<uint64_t>(
      kMinArchiveBudget,
      kMaxExpansion * static_cast<uint64_t>(std::max<int64_t>(stream.Size(), 0)));
  uint8_t end[kEndRecordSize];
  if (FindEndRecord(end)) {
    ReadCentralDirectory(end);
    ReadLocalHeaders();
  } else {
    ScanLocalHeaders();
  }
  BuildIndex();
}

void TXLSZipArchive::BuildIndex() {
  for (size_t i = 0; i < files_.size(); ++i)
    index_.emplace(UpperAscii(files_[i]->Name()), static_cast<int>(i));
}

void TXLSZipArchive::CountDelivered(size_t bytes) {
  delivered_ += bytes;
  if (delivered_ > budget_) {
    throw EXLSError(TXLSErrorKind::Limit, Format("ZIP archive inflates to more than %llu bytes",
                                                 static_cast<unsigned long long>(budget_)));
  }
}

// Looks backwards from the end for the end-of-central-directory record: first the last 278 bytes,
// then (archives of at least 1,024 bytes) the last 1,302, then (at least 65,536 bytes) the last
// 66,582. A position whose byte is no 0x50 steps back by one; a 0x50 that does not start the
// signature steps back by four, since none of the three positions skipped can start a record.
bool TXLSZipArchive::FindEndRecord(uint8_t record[kEndRecordSize]) {
  const int64_t size = stream_->Size();
  if (size < static_cast<int64_t>(kEndRecordSize)) return false;
  int64_t window = std::min<int64_t>(256, size);
  int64_t pos = size - 22;
  int64_t budget = window;
  for (;;) {
    if (window > size || pos < 0) return false;
    uint8_t b[4];
    if (!ReadAt(*stream_, pos, b, 4)) return false;
    if (b[0] != 0x50) {
      pos -= 1;
      budget -= 1;
    } else if (U32(b) == kEndSignature) {
      return ReadAt(*stream_, pos, record, kEndRecordSize);
    } else {
      pos -= 4;
      budget -= 4;
    }
    if (budget < 0) {
      if (window == 256) {
        window = 1024;
        pos = size - 278;
        budget = 1024;
      } else if (window == 1024) {
        window = 65536;
        pos = size - 1046;
        budget = 65536;
      } else {
        return false;
      }
    }
  }
}

void TXLSZipArchive::ReadCentralDirectory(const uint8_t end[kEndRecordSize]) {
  const uint16_t entries = U16(end + 8);
  const int64_t size = stream_->Size();
  stream_->Seek(U32(end + 16));
  for (uint16_t i = 0; i < entries; ++i) {
    uint8_t h[kCentralSize];
    if (stream_->ReadFully(h, kCentralSize) != kCentralSize) NotValid();
    TCentralDirectoryFile c;
    c.versionMadeBy = U16(h + 4);
    c.versionNeeded = U16(h + 6);
    c.flags = U16(h + 8);
    c.method = U16(h + 10);
    c.dosDateTime = U32(h + 12);
    c.crc32 = U32(h + 16);
    c.compressedSize = U32(h + 20);
    c.uncompressedSize = U32(h + 24);
    c.nameLength = U16(h + 28);
    c.extraLength = U16(h + 30);
    c.commentLength = U16(h + 32);
    c.externalAttributes = U32(h + 38);
    c.localHeaderOffset = U32(h + 42);
    c.name.resize(c.nameLength);
    if (stream_->ReadFully(c.name.data(), c.nameLength) != c.nameLength) NotValid();
    // The extra field and the comment are not used; they must still be there.
    const int64_t next = stream_->Position() + c.extraLength + c.commentLength;
    if (next > size) NotValid();
    stream_->Seek(next);
    files_.push_back(std::make_unique<TXLSZipFile>(this, std::move(c)));
  }
}

// Reads the local header of every member listed in the central directory. The two copies must
// agree on the name and, unless the local header defers them to a data descriptor, on the sizes;
// and no two members may share bytes: a member overlapping another is how small archives are made
// to inflate the same data many times over.
void TXLSZipArchive::ReadLocalHeaders() {
  std::map<uint32_t, std::shared_ptr<const std::string>> names;
  for (auto& f : files_) {
    const uint32_t offset = f->Central().localHeaderOffset;
    uint8_t h[kLocalSize];
    if (!ReadAt(*stream_, offset, h, 4) || U32(h) != kLocalSignature) UnknownZip();
    if (stream_->ReadFully(h + 4, kLocalSize - 4) != kLocalSize - 4) UnknownZip();
    TLocalFile& l = f->Local();
    l.flags = U16(h + 6);
    l.method = U16(h + 8);
    l.crc32 = U32(h + 14);
    l.compressedSize = U32(h + 18);
    l.uncompressedSize = U32(h + 22);
    const uint16_t nameLength = U16(h + 26);
    const uint16_t extraLength = U16(h + 28);
    auto& shared = names[offset];
    if (!shared) {
      std::string name(nameLength, '\0');
      if (stream_->ReadFully(name.data(), nameLength) != nameLength) UnknownZip();
      shared = std::make_shared<const std::string>(std::move(name));
    }
    l.name = shared;
    l.dataOffset = static_cast<int64_t>(offset) + kLocalSize + nameLength + extraLength;
    const TCentralDirectoryFile& c = f->Central();
    const bool sizesAgree =
        (l.flags & kDeferredSizes) != 0 ||
        (l.compressedSize == c.compressedSize && l.uncompressedSize == c.uncompressedSize);
    if (*l.name != c.name || !sizesAgree) {
      throw EXLSError(
          TXLSErrorKind::Damaged,
          Format("ZIP local header of %s does not match the central directory", c.name.c_str()));
    }
  }
  RefuseOverlaps();
}

// Each member occupies its local header and its compressed data.
void TXLSZipArchive::RefuseOverlaps() const {
  std::vector<std::pair<int64_t, const TXLSZipFile*>> starts;
  starts.reserve(files_.size());
  for (const auto& f : files_)
    starts.emplace_back(static_cast<int64_t>(f->Central().localHeaderOffset), f.get());
  std::sort(starts.begin(), starts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < starts.size(); ++i) {
    const TXLSZipFile& before = *starts[i - 1].second;
    const int64_t end = before.Local().dataOffset + before.CompressedSize();
    if (end > starts[i].first) {
      throw EXLSError(TXLSErrorKind::Damaged,
                      Format("ZIP members %s and %s overlap", before.Name().c_str(),
                             starts[i].second->Name().c_str()));
    }
  }
}

void TXLSZipArchive::ScanLocalHeaders() {
  int64_t pos = 0;
  const int64_t size = stream_->Size();
  while (pos + static_cast<int64_t>(kLocalSize) <= size) {
    uint8_t h[kLocalSize];
    if (!ReadAt(*stream_, pos, h, kLocalSize) || U32(h) != kLocalSignature) break;
    TCentralDirectoryFile c;
    c.versionNeeded = U16(h + 4);
    c.flags = U16(h + 6);
    c.method = U16(h + 8);
    c.dosDateTime = U32(h + 10);
    c.crc32 = U32(h + 14);
    c.compressedSize = U32(h + 18);
    c.uncompressedSize = U32(h + 22);
    c.nameLength = U16(h + 26);
    c.extraLength = U16(h + 28);
    c.localHeaderOffset = static_cast<uint32_t>(pos);
    c.name.resize(c.nameLength);
    if (stream_->ReadFully(c.name.data(), c.nameLength) != c.nameLength) break;
    auto file = std::make_unique<TXLSZipFile>(this, c);
    TLocalFile& l = file->Local();
    l.flags = c.flags;
    l.method = c.method;
    l.crc32 = c.crc32;
    l.compressedSize = c.compressedSize;
    l.uncompressedSize = c.uncompressedSize;
    l.name = std::make_shared<const std::string>(c.name);
    l.dataOffset = pos + static_cast<int64_t>(kLocalSize) + c.nameLength + c.extraLength;
    files_.push_back(std::move(file));
    TXLSZipFile& added = *files_.back();
    int64_t next = l.dataOffset + l.compressedSize;
    if ((c.flags & kDeferredSizes) && c.method == 8) {
      // The header leaves the sizes to a data descriptor after the data: inflate the member once
      // to find where its data ends, then step over the descriptor.
      if (!MeasureDeferredMember(added)) break;
      next = l.dataOffset + added.CompressedSize();
      uint8_t d[4];
      next += (ReadAt(*stream_, next, d, 4) && U32(d) == kDescriptorSignature) ? 16 : 12;
    }
    if (next <= pos) break;
    pos = next;
  }
}

bool TXLSZipArchive::MeasureDeferredMember(TXLSZipFile& file) {
  TLocalFile& l = file.Local();
  const int64_t left = stream_->Size() - l.dataOffset;
  if (left <= 0) return false;
  const auto allowance = static_cast<uint32_t>(std::min<int64_t>(left, 0xFFFFFFFF));
  try {
    TZipInflater inflater(*stream_, l.dataOffset, allowance);
    std::vector<uint8_t> sink(kInflateBufferSize);
    while (inflater.Read(sink.data(), sink.size()) > 0) {
      // A member that expands beyond the ratio would be refused when read; measuring stops.
      if (ExpandsTooFar(inflater.TotalIn(), inflater.TotalOut())) return false;
    }
    if (!inflater.Ended() || inflater.TotalIn() > 0xFFFFFFFF || inflater.TotalOut() > 0xFFFFFFFF)
      return false;
    // Bit 3 makes the member take its sizes from its directory copy.
    TCentralDirectoryFile& c = file.Central();
    c.compressedSize = static_cast<uint32_t>(inflater.TotalIn());
    c.uncompressedSize = static_cast<uint32_t>(inflater.TotalOut());
    return true;
  } catch (const EXLSError&) {
    return false;
  }
}

int TXLSZipArchive::IndexOfFile(std::string_view name) const {
  const auto found = index_.find(UpperAscii(name));
  return found == index_.end() ? -1 : found->second;
}

std::unique_ptr<TXLSOwnerStream> TXLSZipArchive::OpenFile(std::string_view name, bool background) {
  const int index = IndexOfFile(name);
  if (index < 0)
    throw EXLSError(
        Format("Can not find file %.*s in ZIP", static_cast<int>(name.size()), name.data()));
  TXLSZipFile& f = *files_[static_cast<size_t>(index)];
  f.Open(background);
  return std::make_unique<TXLSOwnerStream>(&f, std::string(name));
}

}  // namespace vantrel
