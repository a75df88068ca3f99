// A whole .xlsx read from memory through the reader component, by the road a file takes after its
// first four bytes, then every sheet asked for the texts the sales-list import asks for: each row
// up to the sheet's last one, the columns its cells cover (at most 64 of them).

#include "fuzz/AskCellTexts.h"
#include "fuzz/FuzzTarget.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TMemoryStream stream(data, size);
  vantrel::TXLSReader reader;
  reader.ReadStream(stream);
  vantrel::fuzz::AskCellTexts(reader, 64);
}
