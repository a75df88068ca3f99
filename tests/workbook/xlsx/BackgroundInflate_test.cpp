// A member inflated ahead on another thread must read exactly like one inflated as it is read:
// the same bytes, and the same errors after the same bytes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TempDir.h"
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

// Where the archive is read from: bytes in memory, a file, or a stream that cannot be reopened
// (the pump then inflates a copy of the member's data).
enum class TSource { Memory, File, Unshared };

// A stream over bytes in memory that gives no second stream of its own.
class TUnsharedStream final : public TStream {
 public:
  explicit TUnsharedStream(const std::string& bytes) : inner_(bytes.data(), bytes.size()) {}
  size_t Read(void* buffer, size_t count) override { return inner_.Read(buffer, count); }
  int64_t Size() const override { return inner_.Size(); }
  int64_t Position() const override { return inner_.Position(); }
  void Seek(int64_t position) override { inner_.Seek(position); }

 private:
  TMemoryStream inner_;
};

std::unique_ptr<TStream> OpenSource(const std::string& archive, TSource source,
                                    const test::TTempDir& dir) {
  switch (source) {
    case TSource::Memory:
      return std::make_unique<TMemoryStream>(archive.data(), archive.size());
    case TSource::File:
      return std::make_unique<TFileStream>(dir.Write("part.zip", archive));
    case TSource::Unshared:
      break;
  }
  return std::make_unique<TUnsharedStream>(archive);
}

// Reads `name` in steps of `step` bytes, giving up after `stopAfter` bytes, with every large
// member inflated in the background or none.
TTrace Read(const std::string& archive, bool background, size_t step = TInflatePump::kChunkSize,
            size_t stopAfter = std::string::npos, TSource source = TSource::Memory) {
  SetBackgroundInflateThreshold(background ? 0 : kNoBackgroundInflate);
  TTrace t;
  const test::TTempDir dir;
  try {
    const std::unique_ptr<TStream> stream = OpenSource(archive, source, dir);
    TXLSZipArchive zip;
    zip.OpenRead(*stream);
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
    for (const TSource source : {TSource::Memory, TSource::File, TSource::Unshared}) {
      const TTrace ahead = Read(c.archive, true, c.step, c.stopAfter, source);
      EXPECT_TRUE(ahead == direct) << static_cast<int>(source) << ": " << ahead.bytes.size()
                                   << " bytes and \"" << ahead.error << "\" against "
                                   << direct.bytes.size() << " and \"" << direct.error << "\"";
    }
  }
}

}  // namespace
}  // namespace vantrel
