#include "workbook/xlsx/ZipInflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#ifdef VANTREL_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "workbook/XLSError.h"

namespace vantrel {

namespace {

[[noreturn]] void DecompressError() {
  throw EXLSError(TXLSErrorKind::Damaged, "ZLib decompress error");
}

}  // namespace

// What the inflater's loop asks of an engine. Input stays where the inflater put it until the
// engine has used it all.
class TInflateState {
 public:
  enum class TStep { Going, Ended, Stalled };

  virtual ~TInflateState() = default;
  virtual void SetInput(const uint8_t* data, size_t size) = 0;
  virtual size_t InputLeft() const = 0;
  // Decodes into `out`; sets `written`. Stalled: nothing more can come without more input.
  // Damaged data throws.
  virtual TStep Inflate(uint8_t* out, size_t size, size_t& written) = 0;
  virtual uint64_t TotalIn() const = 0;
  virtual uint64_t TotalOut() const = 0;
};

namespace {

class TZLibState final : public TInflateState {
 public:
  TZLibState() {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) DecompressError();
  }
  ~TZLibState() override { inflateEnd(&z_); }

  void SetInput(const uint8_t* data, size_t size) override {
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
  }
  size_t InputLeft() const override { return z_.avail_in; }

  TStep Inflate(uint8_t* out, size_t size, size_t& written) override {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(size);
    const int r = inflate(&z_, Z_NO_FLUSH);
    written = size - z_.avail_out;
    if (r == Z_STREAM_END) return TStep::Ended;
    // No progress is possible: the input is used up and nothing is pending.
    if (r == Z_BUF_ERROR && z_.avail_in == 0) return TStep::Stalled;
    // A raw stream never asks for a dictionary; treat that like any other failure.
    if (r < 0 || r == Z_NEED_DICT) DecompressError();
    return TStep::Going;
  }

  uint64_t TotalIn() const override { return z_.total_in; }
  uint64_t TotalOut() const override { return z_.total_out; }

 private:
  z_stream z_;
};

#ifdef VANTREL_HAVE_ISAL
class TIsaLState final : public TInflateState {
 public:
  TIsaLState() {
    isal_inflate_init(&s_);
    s_.crc_flag = ISAL_DEFLATE;
  }

  void SetInput(const uint8_t* data, size_t size) override {
    s_.next_in = const_cast<uint8_t*>(data);
    s_.avail_in = static_cast<uint32_t>(size);
    fed_ += size;
  }
  size_t InputLeft() const override { return s_.avail_in; }

  TStep Inflate(uint8_t* out, size_t size, size_t& written) override {
    s_.next_out = out;
    s_.avail_out = static_cast<uint32_t>(size);
    const int r = isal_inflate(&s_);
    written = size - s_.avail_out;
    if (r < 0 || r == ISAL_NEED_DICT) DecompressError();
    if (s_.block_state == ISAL_BLOCK_FINISH) return TStep::Ended;
    // ISA-L returns once the input is used up; with room left over it could give no more.
    if (s_.avail_in == 0 && s_.avail_out > 0) return TStep::Stalled;
    return TStep::Going;
  }

  // Input taken in minus what is still unused, the whole bytes in the bit buffer included.
  uint64_t TotalIn() const override {
    return fed_ - s_.avail_in - static_cast<uint64_t>(s_.read_in_length / 8);
  }
  uint64_t TotalOut() const override { return s_.total_out; }

 private:
  inflate_state s_;
  uint64_t fed_ = 0;
};
#endif

std::unique_ptr<TInflateState> MakeState(TInflateEngine engine) {
#ifdef VANTREL_HAVE_ISAL
  if (engine == TInflateEngine::IsaL) return std::make_unique<TIsaLState>();
#else
  (void)engine;
#endif
  return std::make_unique<TZLibState>();
}

}  // namespace

bool IsaLAvailable() {
#ifdef VANTREL_HAVE_ISAL
  return true;
#else
  return false;
#endif
}

TInflateEngine DefaultInflateEngine() {
  return IsaLAvailable() ? TInflateEngine::IsaL : TInflateEngine::ZLib;
}

TZipInflater::TZipInflater(TStream& source, int64_t start, uint32_t allowance,
                           TInflateEngine engine)
    : source_(source),
      next_(start),
      allowance_(allowance),
      input_(new uint8_t[kInputBufferSize]),
      state_(MakeState(engine)) {}

TZipInflater::~TZipInflater() {
  source_.Seek(next_ - static_cast<int64_t>(state_->InputLeft()));
}

uint64_t TZipInflater::TotalIn() const {
  return state_->TotalIn();
}

uint64_t TZipInflater::TotalOut() const {
  return state_->TotalOut();
}

size_t TZipInflater::Read(void* buffer, size_t count) {
  if (ended_ || count == 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t wanted = std::min<size_t>(count, 0x40000000);
  size_t given = 0;
  while (given < wanted) {
    if (state_->InputLeft() == 0 && allowance_ > 0) {
      const size_t want = std::min<size_t>(kInputBufferSize, allowance_);
      source_.Seek(next_);
      const size_t got = source_.Read(input_.get(), want);
      // An archive cut short ends the input here.
      allowance_ = got == 0 ? 0 : allowance_ - static_cast<uint32_t>(got);
      next_ += static_cast<int64_t>(got);
      state_->SetInput(input_.get(), got);
    }
    size_t written = 0;
    const TInflateState::TStep step = state_->Inflate(out + given, wanted - given, written);
    given += written;
    if (step == TInflateState::TStep::Ended) {
      ended_ = true;
      break;
    }
    if (step == TInflateState::TStep::Stalled && allowance_ == 0) break;
  }
  return given;
}

}  // namespace vantrel
