/*
 * Reads workbook bytes either from a file, through a 64 KiB read buffer and offset-based pread
 * calls, or from a view of memory. ReadFully loops over a Read that may return short. A
 * TFileStream and the streams its Reopen makes share one open file, but each keeps its own
 * position and buffer, so they read independently.
 */
#include "workbook/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Format.h"
#include "workbook/XLSError.h"

namespace vantrel {

namespace {
constexpr size_t kFileBufferSize = 65536;
}

size_t TReadStream::ReadFully(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // A Read may return fewer bytes than asked for; a 0 ends the loop, and the shorter total is
    // returned.
    const size_t got = Read(out + done, count - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

TFileStream::TFileStream(const std::string& path) : path_(path) {
  try {
    // A failure to open is rethrown as a reader error of kind InOut that wraps the file error.
    file_ = std::make_shared<TInputFile>(path);
  } catch (const EInOutError& e) {
    throw EXLSError(e);
  }
  size_ = file_->Size();
}

TFileStream::TFileStream(std::string path, std::shared_ptr<TInputFile> file, int64_t size)
    : path_(std::move(path)), file_(std::move(file)), size_(size) {}

TFileStream::~TFileStream() = default;

std::unique_ptr<TStream> TFileStream::Reopen() const {
  return std::unique_ptr<TStream>(new TFileStream(path_, file_, size_));
}

size_t TFileStream::ReadAt(int64_t offset, void* buffer, size_t count) {
  for (;;) {
    // pread reads at an explicit offset without moving a shared file offset. An interrupted call
    // is retried, and any other failure throws.
    const ssize_t got = ::pread(file_->Descriptor(), buffer, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    throw EXLSError(TXLSErrorKind::InOut, Format("Stream read error: %s", std::strerror(errno)));
  }
}

size_t TFileStream::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (position_ >= bufferStart_ &&
        position_ < bufferStart_ + static_cast<int64_t>(bufferLength_)) {
      const size_t at = static_cast<size_t>(position_ - bufferStart_);
      const size_t n = std::min(count - done, bufferLength_ - at);
      std::memcpy(out + done, buffer_.data() + at, n);
      done += n;
      position_ += static_cast<int64_t>(n);
      continue;
    }
    // With 64 KiB or more still wanted, copying through the buffer would only add work.
    if (count - done >= kFileBufferSize) {
      // Large reads go straight to the caller's buffer.
      const size_t got = ReadAt(position_, out + done, count - done);
      if (got == 0) break;
      done += got;
      position_ += static_cast<int64_t>(got);
      continue;
    }
    // Refills from the current position. For example, 100 bytes wanted at 70,000 load bytes 70,000
    // through 135,535, and the next pass copies the 100.
    buffer_.resize(kFileBufferSize);
    bufferStart_ = position_;
    bufferLength_ = ReadAt(position_, buffer_.data(), kFileBufferSize);
    if (bufferLength_ == 0) break;
  }
  return done;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const int64_t size = Size();
  // A position sought past the end reads 0 bytes.
  if (position_ >= size) return 0;
  const size_t n = std::min(count, static_cast<size_t>(size - position_));
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

}  // namespace vantrel
