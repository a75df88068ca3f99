/*
 * A producer thread fills a ring of chunks from the inflater, and Read drains them in order. The
 * two sides share head_, count_, stop_ and the two wait flags under mutex_. Each side signals the
 * other only when the other has flagged that it sleeps, so most chunks pass with no wake-up.
 */
#include "workbook/xlsx/InflatePump.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

TInflatePump::TInflatePump(std::unique_ptr<TStream> source, int64_t start, uint32_t allowance,
                           TInflateEngine engine)
    : source_(std::move(source)), inflater_(*source_, start, allowance, engine) {
  // Every chunk buffer is allocated up front, so Produce only fills buffers.
  for (TChunk& c : ring_) c.data.reset(new uint8_t[kChunkSize]);
  // The thread is started last, once the inflater and every chunk buffer exist, because Produce
  // uses them at once.
  thread_ = std::thread([this] { Produce(); });
}

TInflatePump::~TInflatePump() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stop_ is set under the lock so the producer's wait sees it. A producer that is busy
    // inflating sees it on its next turn, or it has already returned after a last chunk.
    stop_ = true;
  }
  freed_.notify_one();
  thread_.join();
}

void TInflatePump::Produce() {
  for (;;) {
    size_t slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (count_ == kRingSize) {
        producerWaits_ = true;
        // With a ring of 8 and a batch of 4, a sleeping producer goes on only once the count has
        // dropped to 4.
        freed_.wait(lock, [this] { return stop_ || count_ <= kRingSize - kRefillBatch; });
        producerWaits_ = false;
      }
      if (stop_) return;
      // This is the first free slot after the filled ones, wrapping around the ring.
      slot = (head_ + count_) % kRingSize;
    }
    // The slot is the thread's own until it is counted as filled.
    TChunk& c = ring_[slot];
    c.error = nullptr;
    try {
      c.length = inflater_.Read(c.data.get(), kChunkSize);
      c.totalIn = inflater_.TotalIn();
      c.totalOut = inflater_.TotalOut();
      // A zero-length read marks the end; the empty chunk carries that mark to the reader.
      c.last = c.length == 0;
    } catch (...) {
      c.error = std::current_exception();
      c.length = 0;
      c.last = true;
    }
    const bool last = c.last;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      wake = readerWaits_;
    }
    // The notify is outside the lock; readerWaits_ was read under it, so a reader about to sleep
    // is never missed.
    if (wake) filled_.notify_one();
    if (last) return;
  }
}

size_t TInflatePump::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    TChunk* c;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (count_ == 0) {
        readerWaits_ = true;
        filled_.wait(lock, [this] { return count_ > 0; });
        readerWaits_ = false;
      }
      // The pointer stays valid without the lock, because the producer never writes a slot while
      // it is counted.
      c = &ring_[head_];
    }
    // The last chunk stays in the ring: every later Read ends or throws there again.
    if (c->error) std::rethrow_exception(c->error);
    totalIn_ = c->totalIn;
    totalOut_ = c->totalOut;
    // head_ is never moved past the last chunk, so count_ stays above zero and no later Read
    // waits.
    if (c->last) break;
    // taken_ carries a partly given chunk over to the next Read.
    const size_t n = std::min(count - done, c->length - taken_);
    std::memcpy(out + done, c->data.get() + taken_, n);
    done += n;
    taken_ += n;
    if (taken_ < c->length) continue;
    const bool shortChunk = c->length < kChunkSize;
    taken_ = 0;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % kRingSize;
      --count_;
      // The producer is woken only once a whole batch of slots is free, matching its wait
      // predicate.
      wake = producerWaits_ && count_ <= kRingSize - kRefillBatch;
    }
    if (wake) freed_.notify_one();
    // The inflater stopped short there; a read through it would have returned at that point.
    if (shortChunk) break;
  }
  return done;
}

}  // namespace vantrel
