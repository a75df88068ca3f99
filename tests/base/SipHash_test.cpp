/*
 * Checks the SipHash hasher. The 2-4 variant hashes the counting bytes 0 to n-1 to known outputs.
 * Adding a 16-bit unit equals adding its low byte and then its high byte. Flipping one key bit
 * changes the hash, and ProcessSipKey returns the same key on each call.
 */
#include "base/SipHash.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Key 00 01 .. 0F, as in the published test vectors of SipHash-2-4.
constexpr TSipKey kVectorKey{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};

uint64_t Sip24OfCountingBytes(int n) {
  TSipHasher<2, 4> h(kVectorKey);
  for (int i = 0; i < n; ++i) h.AddByte(static_cast<uint8_t>(i));
  return h.Finish();
}

TEST(SipHash, MatchesThePublishedVectors) {
  EXPECT_EQ(Sip24OfCountingBytes(0), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(Sip24OfCountingBytes(15), 0xa129ca6149be45e5ull);
}

TEST(SipHash, UnitsHashAsTheirLittleEndianBytes) {
  TSipHasher13 units(kVectorKey), bytes(kVectorKey);
  // Iterating the literal also visits its terminating zero unit, which both hashers receive alike.
  for (char16_t u : u"销货清单") {
    units.AddUnit(u);
    bytes.AddByte(static_cast<uint8_t>(u & 0xFF));
    bytes.AddByte(static_cast<uint8_t>(u >> 8));
  }
  EXPECT_EQ(units.Finish(), bytes.Finish());
}

TEST(SipHash, TheKeyChangesTheHash) {
  TSipHasher13 a(kVectorKey), b(TSipKey{kVectorKey.k0 ^ 1, kVectorKey.k1});
  a.AddUnit(u'A');
  b.AddUnit(u'A');
  EXPECT_NE(a.Finish(), b.Finish());
  const TSipKey key = ProcessSipKey();
  EXPECT_TRUE(key.k0 == ProcessSipKey().k0 && key.k1 == ProcessSipKey().k1);
}

}  // namespace
}  // namespace vantrel
