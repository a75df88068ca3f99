#pragma once
// TBiffRecord: the record at hand in an .xls read, its id, its length and its body, with the
// readers of the fixed fields in it. The body buffer keeps some room after every body, and
// whatever lies there is zero: a handler that reads a fixed field of a record that is too short
// gets zero, never a byte of an earlier record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class TXLSStream;

class TBiffRecord {
 public:
  // Empties the body buffer and sizes it for records of up to `maxBody` bytes.
  void Reset(size_t maxBody);

  // The header just read; the body is still in the stream.
  void SetHeader(uint16_t id, uint16_t length) {
    id_ = id;
    length_ = length;
  }
  // Reads the body the header announced (decrypted, or `plain` for a BOF body). A record cut
  // short by the end of the stream counts as long as what it holds: nothing is sized or looped
  // from the length its header promised.
  void ReadBody(TXLSStream& stream, bool plain = false);

  uint16_t Id() const { return id_; }
  uint16_t Length() const { return length_; }
  const uint8_t* Data() const { return body_.data(); }
  uint8_t operator[](size_t at) const { return body_[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(body_[at] | body_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16;
  }
  double F64(size_t at) const;
  // A string of `count` characters at `at`, 8-bit Latin-1 or UTF-16; clipped to the record's
  // length.
  std::string StringAt(size_t at, size_t count, bool utf16) const;

  // Room after every body for the fixed fields a handler reads from a record that is too short.
  static constexpr size_t kBodySlack = 64;

 private:
  void ClearAfter(size_t got);

  uint16_t id_ = 0;
  uint16_t length_ = 0;
  std::vector<uint8_t> body_;
  size_t bodyDirty_ = 0;  // body_ is zero from here on
};

}  // namespace vantrel
