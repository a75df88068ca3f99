// The compound-file reader: open the bytes as a compound file, then read every stream of the
// root storage to its end in uneven pieces with a seek in between.

#include <vector>

#include "fuzz/FuzzTarget.h"
#include "workbook/biff/CompoundFile.h"

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TCompoundFile file;
  file.OpenMemory(std::vector<uint8_t>(data, data + size));
  for (const std::string& name : file.RootElementNames()) {
    if (!file.HasStream(name)) continue;
    vantrel::TCompoundStream stream = file.OpenStream(name);
    uint8_t buffer[777];
    while (stream.Read(buffer, sizeof buffer) == sizeof buffer) {
    }
    stream.Seek(-3, SEEK_END);
    stream.Read(buffer, sizeof buffer);
  }
}
