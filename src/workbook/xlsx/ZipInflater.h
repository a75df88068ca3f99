#pragma once
// Raw inflate of one deflated ZIP member over the archive's stream.
//
// Two engines decode the same deflate data: ISA-L's igzip, two to three times faster, when the
// build found it (VANTREL_HAVE_ISAL), and zlib otherwise. Both are driven by the same loop, which
// takes input through a fixed buffer, never beyond the member's compressed size, and re-seeks the
// archive stream before each refill because another reader may have moved it. Damaged data fails
// with "ZLib decompress error" whichever engine decodes it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "workbook/Stream.h"

namespace vantrel {

enum class TInflateEngine { ZLib, IsaL };

// The engine members are read with: ISA-L when built in, else zlib.
TInflateEngine DefaultInflateEngine();
// Whether the build has ISA-L.
bool IsaLAvailable();

// One engine's decoding state (zlib's z_stream or ISA-L's inflate_state).
class TInflateState;

class TZipInflater {
 public:
  static constexpr size_t kInputBufferSize = 65536;

  // Inflates the deflate data at `start` of `source`, reading at most `allowance` bytes of it.
  // Asking for ISA-L in a build without it gives zlib.
  TZipInflater(TStream& source, int64_t start, uint32_t allowance,
               TInflateEngine engine = DefaultInflateEngine());
  // Seeks the stream back over input that was buffered but not used.
  ~TZipInflater();
  TZipInflater(const TZipInflater&) = delete;
  TZipInflater& operator=(const TZipInflater&) = delete;

  // Up to `count` bytes of output; fewer only at the end of the data or when the input ran out.
  size_t Read(void* buffer, size_t count);

  // Whether the final deflate block has been decoded.
  bool Ended() const { return ended_; }
  // Compressed bytes decoded so far (bytes buffered ahead not included) and bytes given.
  uint64_t TotalIn() const;
  uint64_t TotalOut() const;

 private:
  TStream& source_;
  int64_t next_;
  uint32_t allowance_;
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<TInflateState> state_;
  bool ended_ = false;
};

}  // namespace vantrel
