/*
 * Checks that TZipInflater gives the same bytes with the zlib engine and, when it is available,
 * the ISA-L engine, whatever the read size. InflateAll drives one inflater over an in-memory copy
 * of the input until Read returns 0. It collects the output, the end flag, the input consumed and
 * any EXLSError message into a TResult. Rows builds the text to compress, and each test compares
 * those results with what a sound, trailing, corrupt or truncated stream should give.
 */
#include "workbook/xlsx/ZipInflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "workbook/XLSError.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::DeflateWith;

// One run's outcome; output keeps whatever was read before an error, while ended and totalIn keep
// their defaults when anything throws.
struct TResult {
  std::string output;
  bool ended = false;
  uint64_t totalIn = 0;
  std::string error;  // the message, empty when the read went through
};

// The inflater spans the whole string from offset 0 and is read in chunks of `step` bytes until
// Read returns 0; only EXLSError is caught, so any other exception fails the test.
TResult InflateAll(const std::string& bytes, TInflateEngine engine, size_t step) {
  TResult r;
  TMemoryStream stream(bytes);
  try {
    TZipInflater inflater(stream, 0, static_cast<uint32_t>(bytes.size()), engine);
    std::vector<char> buffer(step);
    while (size_t n = inflater.Read(buffer.data(), step)) r.output.append(buffer.data(), n);
    // Ended and TotalIn are read only after Read has returned 0, so they describe the whole
    // stream.
    r.ended = inflater.Ended();
    r.totalIn = inflater.TotalIn();
  } catch (const EXLSError& e) {
    r.error = e.what();
  }
  return r;
}

// Sales-list-like XML: repetitive enough for long matches, varied enough for dynamic codes.
std::string Rows(size_t bytes) {
  std::string rows;
  // The loop stops at the first row that brings the size to at least `bytes`, so the result can
  // overrun by up to one row.
  for (int r = 1; rows.size() < bytes; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 7919 % 100003) + "</v></c></row>";
  return rows;
}

TEST(ZipInflater, BothEnginesGiveTheSameBytes) {
  const std::string text = Rows(300000);  // several blocks and several input refills
  const std::string dynamic = DeflateWith(text, 6, Z_DEFAULT_STRATEGY);
  std::string corrupt = dynamic;
  // Overwriting bytes 40 to 59 relies on the compressed text being longer than 60 bytes, which
  // 300000 bytes of rows always are.
  for (size_t i = 40; i < 60; ++i) corrupt[i] = '\xFF';
  struct TCase {
    const char* what;
    std::string bytes;
    std::string expected;  // the whole output of a sound stream
    std::string error;
  };
  const std::vector<TCase> cases = {
      {"stored", DeflateWith(text, 0, Z_DEFAULT_STRATEGY), text, ""},
      {"fixed", DeflateWith(text, 6, Z_FIXED), text, ""},
      {"dynamic", dynamic, text, ""},
      {"empty", DeflateWith("", 6, Z_DEFAULT_STRATEGY), "", ""},
      {"followed by other bytes", dynamic + "PK\x07\x08 and more", text, ""},
      {"corrupt", corrupt, "", "ZLib decompress error"},
      {"reserved block type", std::string("\x07\x00\x00", 3), "", "ZLib decompress error"},
  };
  // zlib is always tested; ISA-L only when IsaLAvailable reports it.
  std::vector<TInflateEngine> engines = {TInflateEngine::ZLib};
  if (IsaLAvailable()) engines.push_back(TInflateEngine::IsaL);
  for (const auto& c : cases) {
    for (const TInflateEngine engine : engines) {
      // Reads of 7 bytes end mid-row many times, while reads of 1 MiB take the whole output in few
      // calls.
      for (const size_t step : {size_t{7}, size_t{1} << 20}) {
        const TResult r = InflateAll(c.bytes, engine, step);
        const std::string label = std::string(c.what) +
                                  (engine == TInflateEngine::IsaL ? " isa-l " : " zlib ") +
                                  std::to_string(step);
        EXPECT_EQ(r.error, c.error) << label;
        // For a failing stream only the message is compared.
        if (!c.error.empty()) continue;
        EXPECT_TRUE(r.output == c.expected) << label << ": " << r.output.size();
        EXPECT_TRUE(r.ended) << label;
        // Where the data ends is how a member without sizes in its header is measured.
        const size_t streamSize = c.bytes.find("PK\x07\x08") == std::string::npos
                                      ? c.bytes.size()
                                      : c.bytes.find("PK\x07\x08");
        EXPECT_EQ(r.totalIn, streamSize) << label;
      }
    }
  }
}

TEST(ZipInflater, AStreamCutShortGivesAPrefixAndNoEnd) {
  const std::string text = Rows(200000);
  const std::string dynamic = DeflateWith(text, 6, Z_DEFAULT_STRATEGY);
  for (const TInflateEngine engine : {TInflateEngine::ZLib, DefaultInflateEngine()}) {
    // Cuts after 1 byte, a third of the stream and all but its last byte.
    for (const size_t cut : {size_t{1}, dynamic.size() / 3, dynamic.size() - 1}) {
      const TResult r = InflateAll(dynamic.substr(0, cut), engine, 4096);
      // A truncated stream is not an error: Read returns 0, Ended stays false and the output is a
      // prefix of the text.
      EXPECT_EQ(r.error, "") << cut;
      EXPECT_FALSE(r.ended) << cut;
      EXPECT_LE(r.output.size(), text.size()) << cut;
      EXPECT_TRUE(text.compare(0, r.output.size(), r.output) == 0) << cut;
    }
  }
}

}  // namespace
}  // namespace vantrel
