#pragma once
// SipHash, the keyed hash of Aumasson and Bernstein: without the key, nobody can choose texts
// that land in the same bucket. Tables filled from files that anyone may have written use it
// with a random key, so that a crafted file cannot turn their lookups quadratic.

#include <cstddef>
#include <cstdint>

namespace vantrel {

struct TSipKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

// A key drawn once per process from the system's random source.
TSipKey ProcessSipKey();

// Incremental SipHash-c-d; the input is a byte sequence, added a byte or a UTF-16 unit (two bytes,
// low first) at a time.
template <int CompressionRounds, int FinalRounds>
class TSipHasher {
 public:
  explicit TSipHasher(TSipKey key)
      : v0_(key.k0 ^ 0x736f6d6570736575ull),
        v1_(key.k1 ^ 0x646f72616e646f6dull),
        v2_(key.k0 ^ 0x6c7967656e657261ull),
        v3_(key.k1 ^ 0x7465646279746573ull) {}

  void AddByte(uint8_t b) {
    tail_ |= static_cast<uint64_t>(b) << (8 * (length_ & 7));
    if ((++length_ & 7) == 0) {
      Compress(tail_);
      tail_ = 0;
    }
  }
  void AddUnit(char16_t unit) {
    AddByte(static_cast<uint8_t>(unit));
    AddByte(static_cast<uint8_t>(unit >> 8));
  }

  uint64_t Finish() {
    Compress(tail_ | (static_cast<uint64_t>(length_ & 0xFF) << 56));
    v2_ ^= 0xFF;
    for (int i = 0; i < FinalRounds; ++i) Round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  void Round() {
    v0_ += v1_;
    v1_ = Rotl(v1_, 13) ^ v0_;
    v0_ = Rotl(v0_, 32);
    v2_ += v3_;
    v3_ = Rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = Rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = Rotl(v1_, 17) ^ v2_;
    v2_ = Rotl(v2_, 32);
  }
  void Compress(uint64_t m) {
    v3_ ^= m;
    for (int i = 0; i < CompressionRounds; ++i) Round();
    v0_ ^= m;
  }

  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;
  size_t length_ = 0;
};

// The fast variant, as hash tables use it.
using TSipHasher13 = TSipHasher<1, 3>;

}  // namespace vantrel
