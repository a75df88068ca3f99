#pragma once
// Inflating a large deflated member on a thread of its own, so that the reader scanning one chunk
// of output overlaps with the inflate of the next.
//
// The pump reads the member's compressed bytes through a stream of its own (the archive's stream
// stays with the reading thread) and inflates them through a TZipInflater in chunks of kChunkSize
// into a small ring. Each chunk carries the inflater's totals after it, so the ratio bound can be
// checked by the reader exactly where reading through the inflater directly would check it; an
// exception raised while inflating is kept in the chunk it ended and thrown by Read once the bytes
// before it have been given. A reader that reads in steps of kChunkSize sees the same bytes, totals
// and errors at the same points as with the inflater itself. Destroying the pump stops the thread
// and joins it, whether the member was read to the end or not.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "workbook/Stream.h"
#include "workbook/xlsx/ZipInflater.h"

namespace vantrel {

class TInflatePump {
 public:
  static constexpr size_t kChunkSize = 65536;
  static constexpr size_t kRingSize = 8;
  // A full ring puts the inflating thread to sleep until the reader has emptied this many chunks:
  // waking a thread costs more than inflating a few kilobytes, so it is woken for a batch of
  // chunks rather than for each.
  static constexpr size_t kRefillBatch = kRingSize / 2;

  // Inflates the member's data from `start` in `source` (a stream of the pump's own, read only
  // by its thread), taking at most `allowance` bytes as the direct inflater would.
  TInflatePump(std::unique_ptr<TStream> source, int64_t start, uint32_t allowance,
               TInflateEngine engine = DefaultInflateEngine());
  ~TInflatePump();
  TInflatePump(const TInflatePump&) = delete;
  TInflatePump& operator=(const TInflatePump&) = delete;

  // Up to `count` bytes; fewer where the inflater gave a short chunk (the end of the data, or the
  // input ran out). Throws what inflating that point threw.
  size_t Read(void* buffer, size_t count);

  // The inflater's totals after the chunk the last Read took bytes from.
  uint64_t TotalIn() const { return totalIn_; }
  uint64_t TotalOut() const { return totalOut_; }

 private:
  struct TChunk {
    std::unique_ptr<uint8_t[]> data;
    size_t length = 0;
    uint64_t totalIn = 0;
    uint64_t totalOut = 0;
    std::exception_ptr error;
    bool last = false;  // nothing follows: the inflater gave nothing more, or threw
  };

  void Produce();

  // Used by the inflating thread only, once it has started.
  std::unique_ptr<TStream> source_;
  TZipInflater inflater_;

  std::array<TChunk, kRingSize> ring_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable freed_;
  size_t head_ = 0;             // the chunk the reader takes from next
  size_t count_ = 0;            // chunks filled and not yet taken in full
  bool stop_ = false;           // the reader is done with the member
  bool producerWaits_ = false;  // the inflating thread sleeps until a batch of chunks is free
  bool readerWaits_ = false;    // the reader sleeps until a chunk is filled

  // The reader's side only.
  size_t taken_ = 0;  // bytes of ring_[head_] already given
  uint64_t totalIn_ = 0;
  uint64_t totalOut_ = 0;

  std::thread thread_;
};

}  // namespace vantrel
