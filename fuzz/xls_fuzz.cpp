// The binary workbook reader: the bytes as a whole .xls file (a compound file or a plain BIFF2-4
// file), read from memory through the reader component, then every sheet asked for the texts the
// sales-list import asks for: each row up to the sheet's last one, the columns its cells cover (at
// most 256 of them).
//
// Bytes that are neither are taken as a workbook stream of records and put into a compound file
// first, as "Book" when their first record is a BIFF5 BOF and as "Workbook" otherwise: so the
// fuzzer works on records directly instead of spending its mutations on the container.

#include <vector>

#include "fuzz/AskCellTexts.h"
#include "fuzz/FuzzTarget.h"
#include "tests/workbook/biff/CfbBuilder.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"
#include "workbook/biff/CompoundFile.h"

namespace {

bool IsPlainBiff234(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0x09 && (data[1] == 0x00 || data[1] == 0x02 || data[1] == 0x04);
}

std::vector<uint8_t> AsWorkbookFile(const uint8_t* data, size_t size) {
  if (vantrel::TCompoundFile::HasSignature(data, size) || IsPlainBiff234(data, size))
    return std::vector<uint8_t>(data, data + size);
  const bool biff5 =
      size >= 6 && data[0] == 0x09 && data[1] == 0x08 && data[4] == 0x00 && data[5] == 0x05;
  vantrel::test::TCfbBuilder cfb;
  cfb.Add(biff5 ? "Book" : "Workbook", std::vector<uint8_t>(data, data + size));
  return cfb.Build();
}

}  // namespace

VANTREL_FUZZ_TARGET(data, size) {
  const std::vector<uint8_t> file = AsWorkbookFile(data, size);
  vantrel::TMemoryStream stream(file.data(), file.size());
  vantrel::TXLSReader reader;
  reader.ReadStream(stream);
  vantrel::fuzz::AskCellTexts(reader, 256);
}
