#pragma once
// Reading ZIP archives (the container of an .xlsx package) from a seekable stream.
//
// The archive's directory is found through the end-of-central-directory record, searched for in
// three widening windows at the end of the file; without one, the archive is walked by its local
// headers from offset 0. A damaged or hostile archive is refused rather than trusted: local
// headers must agree with the central directory, members may not overlap, and what members
// inflate to is bounded (see ZipArchive.cpp). Members are looked up by their local names (ASCII
// letters without regard to case) and read front to back: stored members straight from the archive,
// deflated members through a raw inflate (ZipInflater.h). Sizes are 32-bit and the entry count
// 16-bit: ZIP64, multi-disk archives, encryption and methods other than stored and deflated are not
// supported.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/Stream.h"

namespace vantrel {

// The fixed part of a central-directory entry and the name that follows it.
struct TCentralDirectoryFile {
  uint16_t versionMadeBy = 0;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dosDateTime = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  uint16_t commentLength = 0;
  uint32_t externalAttributes = 0;
  uint32_t localHeaderOffset = 0;
  std::string name;
};

// The fixed part of a local header, its name and where the member's data starts.
struct TLocalFile {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  // Shared between members whose directory entries point at the same local header, so a
  // directory full of such entries cannot multiply one long name.
  std::shared_ptr<const std::string> name;
  int64_t dataOffset = 0;
};

class TXLSZipArchive;
class TZipInflater;
class TInflatePump;

// Deflated members opened for reading in the background whose declared uncompressed size is at
// least this many bytes are inflated on a thread of their own (InflatePump.h); smaller ones, and
// every member when the threshold is kNoBackgroundInflate, are inflated as they are read. Scanning
// a sheet part (BM_ScanMember in bench/xlsx_read_bench.cpp) gains from the thread from about 4 MiB
// on (4 to 8 percent); at 2 MiB and below, starting it and copying the chunks cost more than it
// saves.
constexpr uint64_t kDefaultBackgroundInflateThreshold = 4u << 20;
constexpr uint64_t kNoBackgroundInflate = UINT64_MAX;
void SetBackgroundInflateThreshold(uint64_t bytes);
uint64_t BackgroundInflateThreshold();

// One member of the archive.
class TXLSZipFile {
 public:
  TXLSZipFile(TXLSZipArchive* archive, TCentralDirectoryFile central);
  ~TXLSZipFile();

  const std::string& Name() const { return *local_.name; }
  bool Encrypted() const { return (central_.flags & 0x0001) != 0; }
  bool IsDirectory() const { return (central_.externalAttributes & 0x10) != 0; }
  uint16_t Method() const { return central_.method; }
  // Sizes of the member's data: from the central directory when the local header defers them
  // (general-purpose bit 3), else from the local header.
  uint32_t CompressedSize() const;
  uint32_t UncompressedSize() const;

  TCentralDirectoryFile& Central() { return central_; }
  const TCentralDirectoryFile& Central() const { return central_; }
  TLocalFile& Local() { return local_; }
  const TLocalFile& Local() const { return local_; }

  // Reading source: set up by Open, torn down by Close. With `background`, a deflated member at or
  // above the threshold is inflated ahead on a thread of its own.
  void Open(bool background = false);
  void Close();
  bool IsOpen() const { return open_; }
  // "ZIP file is not open" without a reading source; "ZLib decompress error" on bad data.
  size_t Read(void* buffer, size_t count);

 private:
  TXLSZipArchive* archive_;
  TCentralDirectoryFile central_;
  TLocalFile local_;
  bool open_ = false;
  bool stored_ = false;
  int64_t storedPosition_ = 0;
  uint32_t storedLeft_ = 0;
  std::unique_ptr<TZipInflater> inflater_;
  std::unique_ptr<TInflatePump> pump_;
};

// The stream handed out for one open member; destroying it closes the member.
class TXLSOwnerStream final : public TReadStream {
 public:
  TXLSOwnerStream(TXLSZipFile* file, std::string name);
  ~TXLSOwnerStream() override;
  TXLSOwnerStream(const TXLSOwnerStream&) = delete;
  TXLSOwnerStream& operator=(const TXLSOwnerStream&) = delete;

  size_t Read(void* buffer, size_t count) override { return file_->Read(buffer, count); }
  int64_t Size() const override { return file_->UncompressedSize(); }
  const std::string& Name() const { return name_; }

 private:
  TXLSZipFile* file_;
  std::string name_;
};

class TXLSZipArchive {
 public:
  enum class TMode { Closed, Reading };

  TXLSZipArchive();
  ~TXLSZipArchive();
  TXLSZipArchive(const TXLSZipArchive&) = delete;
  TXLSZipArchive& operator=(const TXLSZipArchive&) = delete;

  // Closes whatever was open, then reads the directory of the archive in `stream`, which must
  // outlive the archive's use. Fails with "File is not a valid ZIP file" (unreadable central
  // directory) or "Unknown zip file" (a local header without its signature).
  void OpenRead(TStream& stream);
  void Close();
  TMode Mode() const { return mode_; }

  int Count() const { return static_cast<int>(files_.size()); }
  TXLSZipFile& File(int index) { return *files_[static_cast<size_t>(index)]; }
  // The first member whose local name equals `name`, ASCII letters compared without case; -1.
  int IndexOfFile(std::string_view name) const;
  // Opens that member for reading; "Can not find file %s in ZIP" when there is none. With
  // `background`, a large deflated member inflates ahead of the reader on another thread; it
  // gives the same bytes and errors at the same points to a reader that reads 64 KiB at a time.
  std::unique_ptr<TXLSOwnerStream> OpenFile(std::string_view name, bool background = false);

  TStream& Stream() { return *stream_; }
  // Counts bytes that member reads gave; fails with "ZIP archive inflates to more than %llu bytes"
  // once all reads since OpenRead have given more than the archive's budget.
  void CountDelivered(size_t bytes);

 private:
  bool FindEndRecord(uint8_t record[22]);
  void ReadCentralDirectory(const uint8_t endRecord[22]);
  void ReadLocalHeaders();
  void RefuseOverlaps() const;
  void BuildIndex();
  void ScanLocalHeaders();
  // Finds where a deflated member found by the scan ends when its header defers the sizes.
  bool MeasureDeferredMember(TXLSZipFile& file);

  TStream* stream_ = nullptr;
  TMode mode_ = TMode::Closed;
  std::vector<std::unique_ptr<TXLSZipFile>> files_;
  uint64_t delivered_ = 0;
  uint64_t budget_ = 0;
  // The first member of each name, by the name with ASCII letters in upper case.
  std::unordered_map<std::string, int> index_;
};

}  // namespace vantrel
