// The ZIP reader: open the bytes as an archive, then read every member to its end.

#include "fuzz/FuzzTarget.h"
#include "workbook/Stream.h"
#include "workbook/xlsx/ZipArchive.h"

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TMemoryStream stream(data, size);
  vantrel::TXLSZipArchive zip;
  zip.OpenRead(stream);
  for (int i = 0; i < zip.Count(); ++i) {
    auto member = zip.OpenFile(zip.File(i).Name());
    char buffer[4096];
    while (member->Read(buffer, sizeof buffer) > 0) {
    }
  }
}
