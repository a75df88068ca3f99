// A member inflated ahead on another thread must read exactly like one inflated as it is read:
// the same bytes, and the same errors after the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "workbook/XLSError.h"
#include "workbook/xlsx/InflatePump.h"
#include "workbook/xlsx/ZipArchive.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::DeflatePiece;
using test::TZipBuilder;
using test::TZipMember;

// What a reader saw: the bytes it was given, then the error that stopped it, if any.
struct TTrace {
  std::string bytes;
  std::string error;
  TXLSErrorKind kind = TXLSErrorKind::Malformed;
  bool operator==(const TTrace&) const = default;
};

// Reads `name` in steps of `step` bytes, giving up after `stopAfter` bytes, with every large
// member inflated in the background or none.
TTrace Read(const std::string& archive, bool background, size_t step = TInflatePump::kChunkSize,
            size_t stopAfter = std::string::npos) {
  SetBackgroundInflateThreshold(background ? 0 : kNoBackgroundInflate);
  TTrace t;
  try {
    TMemoryStream stream(archive);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    auto member = zip.OpenFile("part.xml", true);
    std::string buffer(step, '\0');
    while (t.bytes.size() < stopAfter) {
      const size_t n = member->Read(buffer.data(), buffer.size());
      if (n == 0) break;
      t.bytes.append(buffer.data(), n);
    }
  } catch (const EXLSError& e) {
    t.error = e.what();
    t.kind = e.Kind();
  }
  SetBackgroundInflateThreshold(kDefaultBackgroundInflateThreshold);
  return t;
}

std::string Rows(size_t size) {
  std::string rows;
  for (int r = 1; rows.size() < size; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 7919 % 100003) + "</v></c></row>";
  return rows;
}

std::string Part(std::string data, uint16_t method = 8, std::string raw = {}) {
  TZipMember m;
  m.name = "part.xml";
  m.data = std::move(data);
  m.method = method;
  m.rawData = std::move(raw);
  return TZipBuilder().Add(std::move(m)).Build();
}

TEST(BackgroundInflate, GivesWhatInflatingWhileReadingGives) {
  const std::string rows = Rows(3 << 20);
  // Deflate data that breaks off with a block of the reserved type after 1 MB of rows.
  const std::string corrupt = DeflatePiece(rows.substr(0, 1 << 20)) + std::string(1, '\x07');
  // Rows that compress like real ones, then 40 MB of one byte: the ratio is crossed midway.
  const std::string bomb = Rows(1 << 18) + std::string(40 << 20, '<');
  const std::string deflated = Part(rows);
  struct TCase {
    const char* what;
    std::string archive;
    size_t step = TInflatePump::kChunkSize;
    size_t stopAfter = std::string::npos;
    std::string error;
  };
  const TCase cases[] = {
      {"large deflated", deflated, TInflatePump::kChunkSize, std::string::npos, ""},
      {"large deflated, odd steps", deflated, 1000, std::string::npos, ""},
      {"large stored", Part(rows, 0), TInflatePump::kChunkSize, std::string::npos, ""},
      {"corrupt midway", Part(rows, 8, corrupt), TInflatePump::kChunkSize, std::string::npos,
       "ZLib decompress error"},
      {"ratio crossed midway", Part(bomb), TInflatePump::kChunkSize, std::string::npos,
       "ZIP file part.xml inflates more than 100-fold"},
      {"reader stops early", deflated, TInflatePump::kChunkSize, 3 * TInflatePump::kChunkSize, ""},
      {"reader stops at once", deflated, TInflatePump::kChunkSize, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TTrace direct = Read(c.archive, false, c.step, c.stopAfter);
    EXPECT_EQ(direct.error, c.error);
    const TTrace ahead = Read(c.archive, true, c.step, c.stopAfter);
    EXPECT_TRUE(ahead == direct) << ahead.bytes.size() << " bytes and \"" << ahead.error
                                 << "\" against " << direct.bytes.size() << " and \""
                                 << direct.error << "\"";
  }
}

}  // namespace
}  // namespace vantrel
