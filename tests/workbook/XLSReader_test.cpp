/*
 * Tests the reader's own behaviour. A new reader holds one empty "Sheet1" and the .xlsx version.
 * Clear resets it to a bounded number of uniquely named sheets. A read from a file or from memory
 * fills the sheets and sets the version. A missing file names itself in the error, and the error
 * manager formats, raises and filters numbered errors and warnings.
 */
#include "workbook/XLSReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "workbook/XLSError.h"

namespace vantrel {
namespace {

TEST(XLSReader, StartsWithOneEmptySheet) {
  TXLSReader reader;
  ASSERT_EQ(reader.SheetCount(), 1);
  EXPECT_EQ(reader.Sheets(0).Name(), "Sheet1");
  EXPECT_EQ(reader.Sheets(0).LastRow(), -1);
  EXPECT_EQ(reader.Sheets(0).AsString(0, 0), "");
  EXPECT_THROW(reader.Sheets(1), EXLSError);
  EXPECT_EQ(reader.Version(), xvExcel2007);
}

TEST(XLSReader, ClearNamesSheetsUniquely) {
  TXLSReader reader;
  reader.Clear(3);
  ASSERT_EQ(reader.SheetCount(), 3);
  EXPECT_EQ(reader.Sheets(0).Name(), "Sheet1");
  EXPECT_EQ(reader.Sheets(2).Name(), "Sheet3");
  reader.Clear(1000);
  // The sheet count is capped at 255.
  EXPECT_EQ(reader.SheetCount(), 255);
  // A negative count leaves no sheets rather than failing.
  reader.Clear(-4);
  EXPECT_EQ(reader.SheetCount(), 0);
}

TEST(XLSReader, ReadsTheExampleSalesList) {
  TXLSReader reader;
  reader.SetFilename(std::string(VANTREL_FIXTURES) + "/workbook/sales-list-sample.xlsx");
  reader.Read();
  ASSERT_GE(reader.SheetCount(), 1);
  const TXLSWorksheet& sheet = reader.Sheets(0);
  EXPECT_EQ(sheet.AsString(0, 0), "商品名称");
  EXPECT_EQ(sheet.LastCol(), 12);
  EXPECT_GE(sheet.LastRow(), 1);
}

TEST(XLSReader, ReadsFromMemoryByTheFirstFourBytes) {
  // The same road as a file takes after its name: a ZIP local header makes it .xlsx, anything
  // else goes to the binary reader.
  for (const char* name : {"sales-list-sample.xlsx", "sales-list-sample.xls"}) {
    std::ifstream in(std::string(VANTREL_FIXTURES) + "/workbook/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryStream stream(bytes.data(), bytes.size());
    TXLSReader reader;
    reader.ReadStream(stream);
    // The version follows the format that was read: 2007 for the .xlsx file and 97 for the .xls
    // file.
    EXPECT_EQ(reader.Version(), std::string(name).back() == 'x' ? xvExcel2007 : xvExcel97) << name;
    EXPECT_EQ(reader.Sheets(0).AsString(0, 0), "商品名称") << name;
  }
  // Three bytes cannot match the four-byte ZIP local header, so this goes to the binary reader,
  // which fails but still sets the version to 97.
  TMemoryStream nonsense(std::string("PK\x03"));
  TXLSReader reader;
  EXPECT_THROW(reader.ReadStream(nonsense), EXLSError);
  EXPECT_EQ(reader.Version(), xvExcel97);
}

TEST(XLSReader, MissingFileFailsWithItsName) {
  TXLSReader reader;
  reader.SetFilename("/nonexistent/book.xlsx");
  try {
    reader.Read();
    FAIL() << "read succeeded";
  } catch (const EXLSError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/book.xlsx"), std::string::npos);
  }
}

TEST(XLSReader, ErrorManagerMessages) {
  TXLSErrorManager errors;
  EXPECT_EQ(TXLSErrorManager::Message(true, 1004, TXLSErrorManager::Text(1004)),
            "E1004: File is encrypted, password is wrong.");
  try {
    errors.Error(1002);
    FAIL();
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), "E1002: Unknown type of encryption");
  }
  std::string seen;
  errors.OnWarning = [&](const std::string& m) { seen = m; };
  errors.Warning(2001, "dropped");
  // Warning 2001 is dropped before counting, so the callback never sees it.
  EXPECT_EQ(errors.WarningCount(), 0);
  EXPECT_EQ(seen, "");
  errors.Warning(2002, "kept");
  EXPECT_EQ(errors.WarningCount(), 1);
  // A kept warning is counted and passed to OnWarning with its "W" number prefix.
  EXPECT_EQ(seen, "W2002: kept");
}

}  // namespace
}  // namespace vantrel
