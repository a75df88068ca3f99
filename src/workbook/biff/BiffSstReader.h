#pragma once
// The shared-string table of a BIFF8 workbook (the SST record and the CONTINUE records it runs on
// into), read straight from the record stream.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel {

class TXLSStream;
class TSharedStringTable;
class TStyleSheet;

// Reads the table whose SST header has just been read: `length` is the SST body's length, the
// body comes next in the stream. The strings are appended to the string table in file order; the
// fonts of formatting runs are looked up in the style sheet. "CONTINUE record is missing in SST"
// when a string needs more data and the next record is no CONTINUE; "STT: Unhandled string type
// in Read (%.2X)" for a flags byte the format does not know. The stream is left after the last
// string read.
class TBiffSstReader {
 public:
  TBiffSstReader(TSharedStringTable& strings, const TStyleSheet& styles)
      : strings_(strings), styles_(styles) {}

  void Read(TXLSStream& stream, size_t length);

 private:
  TSharedStringTable& strings_;
  const TStyleSheet& styles_;
  std::vector<uint8_t> buffer_;  // one physical record at a time
};

}  // namespace vantrel
