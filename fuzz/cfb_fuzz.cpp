// The compound-file reader: open the bytes as a compound file, then read every stream of the
// root storage to its end in uneven pieces with a seek in between. No sector may serve two
// streams, so the streams together can never hold more bytes than the file (plus the rounding of
// its last sector).

#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "workbook/biff/CompoundFile.h"

namespace {

// A stream name as the reader compares it: ASCII and Latin-1 letters without case (two names that
// fold alike open the same stream).
std::string Folded(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 'a' && c <= 'z') name[i] = static_cast<char>(c - 0x20);
    if (c == 0xC3 && i + 1 < name.size()) {
      const auto d = static_cast<unsigned char>(name[i + 1]);
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) name[i + 1] = static_cast<char>(d - 0x20);
      ++i;
    }
  }
  return name;
}

}  // namespace

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TCompoundFile file;
  file.OpenMemory(std::vector<uint8_t>(data, data + size));
  size_t total = 0;
  std::set<std::string> opened;
  for (const std::string& name : file.RootElementNames()) {
    if (!file.HasStream(name) || !opened.insert(Folded(name)).second) continue;
    vantrel::TCompoundStream stream;
    try {
      stream = file.OpenStream(name);
    } catch (const vantrel::EXLSError&) {
      continue;  // a damaged stream leaves the others readable
    }
    total += stream.Size();
    uint8_t buffer[777];
    while (stream.Read(buffer, sizeof buffer) == sizeof buffer) {
    }
    stream.Seek(-3, SEEK_END);
    stream.Read(buffer, sizeof buffer);
  }
  if (total > size + 4096) __builtin_trap();
}
