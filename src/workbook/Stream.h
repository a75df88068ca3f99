#pragma once
// Byte sources for the workbook readers: a forward-only stream (a ZIP member being inflated) and a
// seekable one (the workbook file, or bytes in memory for tests and embedded parts).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileIO.h"

namespace vantrel {

// A source of bytes read from front to back.
class TReadStream {
 public:
  virtual ~TReadStream() = default;
  // Copies up to `count` bytes and returns how many were copied; 0 only at the end.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // The number of bytes the stream holds (as its source declares it).
  virtual int64_t Size() const = 0;

  // Reads until `count` bytes have arrived or the stream ends; returns how many arrived.
  size_t ReadFully(void* buffer, size_t count);
};

// A stream that can be positioned. Seeking past the end is allowed; reads there return 0.
class TStream : public TReadStream {
 public:
  virtual int64_t Position() const = 0;
  virtual void Seek(int64_t position) = 0;
  // Another stream over the same bytes with a position of its own, that a second thread may read
  // while this one is used; nullptr when this stream cannot give one.
  virtual std::unique_ptr<TStream> Reopen() const { return nullptr; }
};

// A file opened read-only, without locking out other readers or writers. Reads are buffered.
class TFileStream final : public TStream {
 public:
  // Fails with "Cannot open file "PATH". REASON".
  explicit TFileStream(const std::string& path);
  ~TFileStream() override;
  // Shares the open file; reads go by offset, so the two never disturb each other.
  std::unique_ptr<TStream> Reopen() const override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position < 0 ? 0 : position; }

 private:
  TFileStream(std::string path, std::shared_ptr<TInputFile> file, int64_t size);
  size_t ReadAt(int64_t offset, void* buffer, size_t count);

  std::string path_;
  std::shared_ptr<TInputFile> file_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
};

// Bytes in memory. The stream either owns a copy or views bytes that outlive it.
class TMemoryStream final : public TStream {
 public:
  // Owns a copy of the bytes.
  explicit TMemoryStream(std::string bytes) : owned_(std::move(bytes)), data_(owned_) {}
  // Views bytes that must outlive the stream.
  TMemoryStream(const void* data, size_t size) : data_(static_cast<const char*>(data), size) {}
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  // Views the same bytes, which must outlive the new stream.
  std::unique_ptr<TStream> Reopen() const override {
    return std::make_unique<TMemoryStream>(data_.data(), data_.size());
  }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position < 0 ? 0 : position; }

 private:
  std::string owned_;
  std::string_view data_;
  int64_t position_ = 0;
};

}  // namespace vantrel
