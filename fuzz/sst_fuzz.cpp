// The shared-string table reader fed raw records: the input is a record stream whose first record
// stands for the SST (its id is not looked at), followed by whatever records come, CONTINUE or
// other. Every string read must come from bytes that are there: each takes at least three.

#include <vector>

#include "fuzz/FuzzTarget.h"
#include "workbook/SharedStrings.h"
#include "workbook/Stream.h"
#include "workbook/StyleSheet.h"
#include "workbook/biff/BiffSstReader.h"
#include "workbook/biff/BiffStream.h"
#include "workbook/biff/BiffStyleDefaults.h"
#include "workbook/biff/CompoundFile.h"

VANTREL_FUZZ_TARGET(data, size) {
  // Bytes that begin like a compound file would be opened as one; that is the xls target's job.
  if (vantrel::TCompoundFile::HasSignature(data, size)) return;
  vantrel::TXLSStream stream;
  vantrel::TMemoryStream source(data, size);
  stream.Open(source);
  uint8_t header[4];
  if (stream.ReadHeader(header) < 4) return;
  vantrel::TStyleSheet styles;
  vantrel::BiffPrepareStyleSheet(styles);
  styles.fonts.resize(8);
  vantrel::TSharedStringTable strings;
  try {
    vantrel::TBiffSstReader(strings, styles)
        .Read(stream, static_cast<size_t>(header[2] | header[3] << 8));
  } catch (const vantrel::EXLSError&) {
    // The strings read before the failure stay in the table; they are checked below.
  }
  if (static_cast<size_t>(strings.Count()) > size / 3) __builtin_trap();
  for (int i = 0; i < strings.Count(); ++i) {
    (void)strings.GetString(i);
    (void)strings.FontRuns(i);
  }
}
