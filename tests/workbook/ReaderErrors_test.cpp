// What a failed read tells a caller beyond its text: the kind of the failure, and the error below
// it (the file error under the reader's, the record's own error under an .xls record's).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "support/TempDir.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/biff/BiffTestWorkbook.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::OneSheet8;
using test::TBiffBuilder;
using test::TBody;
using test::TXlsxBuilder;

void ReadBytes(const std::string& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  TXLSReader reader;
  reader.ReadStream(stream);
}

// Takes the builder by value, so the EOF record is appended to this copy only; the records become
// the "Workbook" stream of a compound file, which is then read from memory.
void ReadRecords(TBiffBuilder records) {
  test::TCfbBuilder cfb;
  cfb.Add("Workbook", records.Eof().bytes);
  const std::vector<uint8_t> file = cfb.Build();
  ReadBytes(std::string(file.begin(), file.end()));
}

std::string OneSheetXlsx(const std::string& sheetXml) {
  return TXlsxBuilder().Sheet("S", sheetXml).Build();
}

// Each case is run to its throw and checked on four things: the full text, the kind, the number (0
// for unnumbered kinds), and the text of any EXLSError it wraps.
TEST(ReaderErrors, KindsTextsAndWhatLiesBelow) {
  struct TCase {
    const char* name;
    std::function<void()> read;
    TXLSErrorKind kind;
    int number;
    std::string message;
    std::string below;  // the text of the reader error it wraps; "" for none
  };
  const std::string missing = "/nonexistent/book.xlsx";
  const TCase cases[] = {
      {"missing .xlsx file",
       [&] {
         TXLSReader reader;
         reader.SetFilename(missing);
         reader.Read();
       },
       TXLSErrorKind::InOut, 0, "Cannot open file \"" + missing + "\". No such file or directory",
       ""},
      {"sheet outside the workbook", [] { TXLSReader().Sheets(1); }, TXLSErrorKind::OutOfRange, 0,
       "List index out of bounds (1)", ""},
      {"ZIP directory that lists more members than it holds",
       [] {
         std::string zip = test::TZipBuilder().Add("a.xml", "<a/>").Build();
         // Counting from 22 bytes before the end, where the ZIP end record starts when it has no
         // comment, byte 8 is the low byte of the directory's entry count; 9 there claims nine
         // members where one exists.
         zip[zip.size() - 22 + 8] = '\x09';
         ReadBytes(zip);
       },
       TXLSErrorKind::Damaged, 0, "File is not a valid ZIP file", ""},
      {"XML nested past the bound",
       [] {
         std::string deep;
         // The 300 open elements go past the 256-level bound the message names, and they follow a
         // valid empty sheetData.
         for (int i = 0; i < 300; ++i) deep += "<a>";
         ReadBytes(OneSheetXlsx("<sheetData/>" + deep));
       },
       TXLSErrorKind::Limit, 0, "XML elements nested deeper than 256 levels", ""},
      {"XML in another encoding",
       [] {
         ReadBytes(TXlsxBuilder()
                       .Sheet("S", "<sheetData/>")
                       .Part("xl/worksheets/sheet1.xml",
                             R"(<?xml version="1.0" encoding="UTF-16"?><worksheet/>)")
                       .Build());
       },
       TXLSErrorKind::Unsupported, 0, "Unsupported encoding of xml: \"UTF-16\". Must be utf-8", ""},
      {"package without its worksheet part",
       [] { ReadBytes(TXlsxBuilder().Sheet("S", "").Without("xl/worksheets/sheet1.xml").Build()); },
       TXLSErrorKind::Malformed, 0, "Can not find file xl/worksheets/sheet1.xml in ZIP", ""},
      // The record wrapper keeps the inner text after its own and is the inner failure's kind.
      {".xls record with an id from 0x8000",
       [] { ReadRecords(OneSheet8().Rec(0x8001, TBody().U16(1))); }, TXLSErrorKind::Malformed, 0,
       "Error on reading record # 4, 8001 Offs: 00000042\rBad record in file",
       "Bad record in file"},
      {".xls with XOR obfuscation",
       [] { ReadRecords(TBiffBuilder().Bof8(5).Rec(0x002F, TBody().U16(0x1234).U16(0x5678))); },
       TXLSErrorKind::Numbered, 1002,
       "Error on reading record # 1, 002F Offs: 0000001C\rE1002: Unknown type of encryption",
       "E1002: Unknown type of encryption"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.read();
      // ADD_FAILURE rather than FAIL keeps the loop going, so one case that wrongly succeeds does
      // not hide the results of the later ones.
      ADD_FAILURE() << "the read succeeded";
    } catch (const EXLSError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_EQ(e.Number(), c.number);
      // An empty result means the error wraps no EXLSError; that is compared as "" against the
      // case's expected inner text.
      const std::optional<EXLSError> below = FindCause<EXLSError>(e);
      EXPECT_EQ(below ? std::string(below->what()) : "", c.below);
      if (below) {
        // The wrapper takes its kind from the error it wraps, so both levels must report the
        // case's kind.
        EXPECT_EQ(below->Kind(), c.kind);
      }
    }
  }
}

// A FIFO named like a workbook is refused on both roads instead of blocking the read.
TEST(ReaderErrors, OnlyRegularFilesAreRead) {
  test::TTempDir dir;
  // The two extensions send the read down the .xlsx road and the .xls road, and each must refuse
  // the FIFO before opening it for reading, which would block until a writer appears.
  for (const char* name : {"list.xlsx", "list.xls"}) {
    SCOPED_TRACE(name);
    const std::string fifo = dir.File(name);
    // Asserted, so a platform that cannot make the FIFO stops the test instead of reporting a
    // misleading read result.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TXLSReader reader;
    reader.SetFilename(fifo);
    try {
      reader.Read();
      ADD_FAILURE() << "the read succeeded";
    } catch (const EXLSError& e) {
      EXPECT_EQ(e.what(), "Cannot open file \"" + fifo + "\". Not a regular file");
      EXPECT_EQ(e.Kind(), TXLSErrorKind::InOut);
    }
  }
}

TEST(ReaderErrors, TheReaderWrapsTheFileError) {
  TXLSReader reader;
  reader.SetFilename("/nonexistent/book.xlsx");
  try {
    reader.Read();
    FAIL() << "the read succeeded";
  } catch (const EXLSError& e) {
    // The cause below the reader's error carries the system details: which step failed, the errno
    // value and the path.
    const std::optional<EInOutError> file = FindCause<EInOutError>(e);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Kind(), TInOutErrorKind::Open);
    EXPECT_EQ(file->SystemError(), ENOENT);
    EXPECT_EQ(file->Path(), "/nonexistent/book.xlsx");
    // The reader's message is the file error's own text, not a rewording of it.
    EXPECT_STREQ(file->what(), e.what());
  }
}

TEST(ReaderErrors, NumberedTexts) {
  EXPECT_EQ(EXLSError::NumberedText(true, 1004, "File is encrypted, password is wrong."),
            "E1004: File is encrypted, password is wrong.");
  EXPECT_EQ(EXLSError::NumberedText(false, 2001, "XML read error: \"x\""),
            "W2001: XML read error: \"x\"");
  // The error manager builds its texts the same way and raises them as numbered errors.
  EXPECT_EQ(TXLSErrorManager::Message(false, 2002, "kept"), "W2002: kept");
  TXLSErrorManager errors;
  try {
    errors.Error(1004);
    FAIL() << "no error";
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), "E1004: File is encrypted, password is wrong.");
    EXPECT_EQ(e.Kind(), TXLSErrorKind::Numbered);
    EXPECT_EQ(e.Number(), 1004);
    // Raised straight from the manager, so there is no error beneath it.
    EXPECT_FALSE(e.Cause());
  }
}

}  // namespace
}  // namespace vantrel
