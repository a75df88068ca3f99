/*
 * Assembles BIFF record bytes for tests. TBody appends fields to a byte vector, and each call
 * returns the body so calls chain. TBiffBuilder wraps a body in a four-byte header of record id
 * and body length, then appends it to its own vector. Its BOF and EOF helpers build the markers
 * that open and close each substream.
 */
#pragma once
// Builds BIFF record streams for tests: little-endian fields appended to a body, records appended
// to a stream.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

struct TBody {
  std::vector<uint8_t> bytes;

  TBody& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Low byte first: U16(0x0809) appends 09 08, and U32 appends its low 16-bit half before the high
  // one.
  TBody& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  TBody& U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
  }
  TBody& F64(double v) {
    uint8_t b[8];
    // The double's eight bytes are copied as they lie in memory on the host.
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
    return *this;
  }
  TBody& Raw(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  TBody& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  TBody& Zeros(size_t n) {
    bytes.resize(bytes.size() + n);
    return *this;
  }
  TBody& Utf16(std::u16string_view s) {
    // Each code unit goes out as a little-endian 16-bit value; no length or terminator is added.
    for (char16_t c : s) U16(static_cast<uint16_t>(c));
    return *this;
  }
};

struct TBiffBuilder {
  std::vector<uint8_t> bytes;

  TBiffBuilder& Rec(uint16_t id, const std::vector<uint8_t>& body) {
    TBody h;
    // Rec(0x000A) with no body appends 0A 00 00 00; the length field holds body.size() cut to 16
    // bits.
    h.U16(id).U16(static_cast<uint16_t>(body.size()));
    bytes.insert(bytes.end(), h.bytes.begin(), h.bytes.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return *this;
  }
  TBiffBuilder& Rec(uint16_t id, const TBody& body) { return Rec(id, body.bytes); }
  TBiffBuilder& Rec(uint16_t id) { return Rec(id, std::vector<uint8_t>{}); }
  // A BIFF8 BOF of the given substream type (0x0005 globals, 0x0010 worksheet, 0x0020 chart).
  TBiffBuilder& Bof8(uint16_t type) {
    return Rec(0x0809, TBody().U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0).U32(6));
  }
  TBiffBuilder& Bof5(uint16_t type) {
    return Rec(0x0809, TBody().U16(0x0500).U16(type).U16(0x0DBB).U16(0x07CC));
  }
  TBiffBuilder& Eof() { return Rec(0x000A); }
};

}  // namespace vantrel::test
