/*
 * Tests TCompoundFile and TCompoundStream on files built by TCfbBuilder. It covers sector sizes
 * and DIFAT layouts, seeking and short reads, signature checks, and refusal of damaged files with
 * a message. It also covers taking a stream out of the file in place or as a copy, reading through
 * a window from a file on disk, and the message for a missing file. The damage tests build a valid
 * file and then overwrite one FAT, mini FAT, directory or header field. They find that field
 * through the layout fields Build recorded, so they depend on TCfbBuilder's fixed ordering.
 */
#include "workbook/biff/CompoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CfbBuilder.h"
#include "support/TempDir.h"
#include "workbook/Stream.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"

namespace vantrel {
namespace {

using test::Put32;
using test::TCfbBuilder;

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The i / 251 term stops the bytes repeating every 256 positions, so a sector read from the
  // wrong place shows up as different bytes.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return v;
}

std::vector<uint8_t> ReadAll(const TCompoundFile& file, std::string_view name) {
  TCompoundStream s = file.OpenStream(name);
  std::vector<uint8_t> out(s.Size());
  // Also checks that one Read returns the whole declared size.
  EXPECT_EQ(s.Read(out.data(), out.size()), out.size());
  return out;
}

struct TLayoutCase {
  uint32_t sectorShift;
  uint32_t extraFat;
  bool clsid;
};

// gtest calls this to describe a parameter in failure output.
void PrintTo(const TLayoutCase& c, std::ostream* os) {
  *os << (1 << c.sectorShift) << "-byte sectors, " << c.extraFat << " extra FAT sectors";
}

class CompoundFileLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(CompoundFileLayout, ReadsSmallAndLargeStreamsOfTheRootStorage) {
  TCfbBuilder b;
  b.sectorShift = GetParam().sectorShift;
  b.extraFatSectors = GetParam().extraFat;
  b.nonZeroClsid = GetParam().clsid;
  // 70000 bytes goes in regular sectors; 300 and 64 bytes go in mini sectors, and 64 fills exactly
  // one.
  const auto small = Pattern(300, 1), large = Pattern(70000, 2), tiny = Pattern(64, 3);
  b.Add("Workbook", large).Add("\x05SummaryInformation", small).Add("Tiny", tiny).Add("Empty", {});
  TCompoundFile file;
  file.OpenMemory(b.Build());
  EXPECT_EQ(ReadAll(file, "Workbook"), large);
  EXPECT_EQ(ReadAll(file, "WORKBOOK"), large);  // names are compared without case
  EXPECT_EQ(ReadAll(file, "\x05SummaryInformation"), small);
  EXPECT_EQ(ReadAll(file, "tiny"), tiny);
  EXPECT_TRUE(ReadAll(file, "Empty").empty());
  EXPECT_FALSE(file.HasStream("Book"));
  EXPECT_THROW(file.OpenStream("Book"), EXLSError);
  // Four names: the root entry itself is not counted.
  EXPECT_EQ(file.RootElementNames().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompoundFileLayout,
                         ::testing::Values(TLayoutCase{9, 0, false}, TLayoutCase{12, 0, true},
                                           // more than 109 FAT sectors: DIFAT sectors are needed
                                           TLayoutCase{9, 120, false}, TLayoutCase{9, 300, false}));

TEST(CompoundFileTest, StreamSeekAndShortRead) {
  TCfbBuilder b;
  b.Add("Workbook", Pattern(5000, 9));
  TCompoundFile file;
  file.OpenMemory(b.Build());
  TCompoundStream s = file.OpenStream("Workbook");
  // Seek returns the new position: 5000 − 10.
  EXPECT_EQ(s.Seek(-10, SEEK_END), 4990u);
  uint8_t buf[32];
  // Only 10 bytes remain past 4990, so the 32-byte read returns 10.
  EXPECT_EQ(s.Read(buf, sizeof buf), 10u);
  // A target before the start gives position 0 instead of an error.
  EXPECT_EQ(s.Seek(-100, SEEK_SET), 0u);
  EXPECT_EQ(s.Seek(4, SEEK_CUR), 4u);
}

TEST(CompoundFileTest, SignatureTest) {
  TCfbBuilder b;
  b.Add("Book", Pattern(100, 1));
  const auto bytes = b.Build();
  EXPECT_TRUE(TCompoundFile::HasSignature(bytes.data(), bytes.size()));
  const uint8_t zip[] = {0x50, 0x4B, 0x03, 0x04, 0, 0, 0, 0};
  EXPECT_FALSE(TCompoundFile::HasSignature(zip, sizeof zip));
  // Seven bytes are too few to hold the 8-byte signature.
  EXPECT_FALSE(TCompoundFile::HasSignature(bytes.data(), 7));
  // A path that does not exist returns false instead of throwing.
  EXPECT_FALSE(TCompoundFile::IsCompoundFile("/nonexistent/file.xls"));
}

// Damaged files: each must be refused with a message, never crash, hang or allocate without bound.
struct TDamage {
  const char* name;
  void (*apply)(TCfbBuilder& b, std::vector<uint8_t>& bytes);
  const char* message;  // part of the expected message
};

void PrintTo(const TDamage& d, std::ostream* os) {
  *os << d.name;
}

class CompoundFileDamage : public ::testing::TestWithParam<TDamage> {};

// All four streams are opened, so damage in any one of them surfaces. The expected text only has
// to appear somewhere in the message.
TEST_P(CompoundFileDamage, IsRefusedWithAMessage) {
  TCfbBuilder b;
  // Directory entries are 0 root, 1 Workbook, 2 Small, 3 Other and 4 Tiny. Workbook (40 sectors)
  // and Other (18) use regular sectors; Small (8 mini sectors) and Tiny (2) use the mini stream.
  b.Add("Workbook", Pattern(20000, 4))
      .Add("Small", Pattern(500, 5))
      .Add("Other", Pattern(9000, 6))
      .Add("Tiny", Pattern(100, 7));
  std::vector<uint8_t> bytes = b.Build();
  GetParam().apply(b, bytes);
  TCompoundFile file;
  try {
    file.OpenMemory(bytes);
    (void)file.OpenStream("Workbook");
    (void)file.OpenStream("Small");
    (void)file.OpenStream("Other");
    (void)file.OpenStream("Tiny");
    FAIL() << "no error";
  } catch (const EXLSError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompoundFileDamage,
                         ::testing::Values(
                             TDamage{"FatLoop",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       const uint32_t s = b.streamStart["Workbook"];
                                       // Sectors s to s + 5 form a cycle of six.
                                       Put32(f, b.FatEntryOffset(s + 5),
                                             s);  // sixth sector leads back to the first
                                     },
                                     "loops"},
                             TDamage{"SelfLoop",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       const uint32_t s = b.streamStart["Other"];
                                       Put32(f, b.FatEntryOffset(s), s);
                                     },
                                     "loops"},
                             TDamage{"SectorBeyondFile",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // A sector number far past the end of the file.
                                       Put32(f, b.FatEntryOffset(b.streamStart["Workbook"] + 2),
                                             0x00FFFFF0);
                                     },
                                     "outside the file"},
                             TDamage{"FreeSectorInChain",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // A free marker in the middle of a chain is reported with
                                       // the same text as a sector past the end.
                                       Put32(f, b.FatEntryOffset(b.streamStart["Workbook"] + 2),
                                             0xFFFFFFFF);
                                     },
                                     "outside the file"},
                             TDamage{"TruncatedFile",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // The file now ends 100 bytes into Other's first sector.
                                       f.resize(b.SectorOffset(b.streamStart["Other"]) + 100);
                                     },
                                     "outside the file"},
                             TDamage{"StreamLongerThanChain",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Raises Workbook's size (entry 1, low word) well past its
                                       // 40 sectors.
                                       Put32(f, b.DirEntryOffset(1) + 120, 0x7FFFFFF0);
                                     },
                                     "longer than its sector chain"},
                             TDamage{"MiniChainLoop",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       const uint32_t s = b.streamStart["Small"];
                                       // Small's fourth mini sector now links back to its second.
                                       Put32(f, b.SectorOffset(b.miniFatStart) + 4 * (s + 3),
                                             s + 1);
                                     },
                                     "loops"},
                             TDamage{"DirectoryLoop",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Entry 3 now points right to entry 1, closing entries 1, 2
                                       // and 3 into a cycle.
                                       Put32(f, b.DirEntryOffset(3) + 72,
                                             1);  // last sibling points to the first
                                     },
                                     "directory loops"},
                             TDamage{"DirectoryEntryOutside",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Entry 2's left sibling points past the few entries that
                                       // exist.
                                       Put32(f, b.DirEntryOffset(2) + 68, 5000);
                                     },
                                     "outside the directory"},
                             TDamage{"DirectoryChainLoop",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // The directory's first sector links to itself.
                                       Put32(f, b.FatEntryOffset(b.dirStart), b.dirStart);
                                     },
                                     "directory chain loops"},
                             // Chains that share sectors: two streams, a stream and the mini
                             // stream, the directory and the allocation table, two mini streams, an
                             // allocation-table sector listed twice.
                             TDamage{"StreamsShareASector",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Other's first sector runs on into Workbook's fourth
                                       // sector.
                                       Put32(f, b.FatEntryOffset(b.streamStart["Other"]),
                                             b.streamStart["Workbook"] + 3);
                                     },
                                     "stream chain shares a sector"},
                             TDamage{"MiniStreamOverAStream",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // The root's start, which is where the mini stream begins,
                                       // is moved onto Workbook's first sector.
                                       Put32(f, b.DirEntryOffset(0) + 116,
                                             b.streamStart["Workbook"]);
                                     },
                                     "shares a sector"},
                             TDamage{"DirectoryInTheAllocationTable",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Header offset 48, the directory start, now points at the
                                       // first FAT sector.
                                       Put32(f, 48, b.fatSectors[0]);
                                     },
                                     "directory chain shares a sector"},
                             TDamage{"MiniStreamsShareASector",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // Tiny's start is moved into Small's third mini sector.
                                       Put32(f, b.DirEntryOffset(4) + 116,
                                             b.streamStart["Small"] + 2);
                                     },
                                     "stream chain shares a sector"},
                             TDamage{"AllocationSectorListedTwice",
                                     [](TCfbBuilder& b, std::vector<uint8_t>& f) {
                                       // The header claims two FAT sectors, and its second slot
                                       // repeats the first sector's number.
                                       Put32(f, 44, 2);
                                       Put32(f, 80, b.fatSectors[0]);
                                     },
                                     "listed twice"},
                             TDamage{"HugeFatCount",
                                     [](TCfbBuilder&,
                                        std::vector<uint8_t>& f) { Put32(f, 44, 0x7FFFFFFF); },
                                     "larger than the file"},
                             TDamage{"BadSectorSize",
                                     [](TCfbBuilder&,
                                        std::vector<uint8_t>& f) { Put32(f, 30, 0x0006000A); },
                                     "sector size"},
                             TDamage{"HeaderCutShort",
                                     [](TCfbBuilder&, std::vector<uint8_t>& f) { f.resize(300); },
                                     "cut short"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompoundFileTest, DifatLoopIsRefused) {
  TCfbBuilder b;
  // 600 extra FAT sectors bring the count to about 605. With 127 entries per DIFAT sector, the
  // sectors beyond the header's 109 need four DIFAT sectors.
  b.extraFatSectors = 600;  // four DIFAT sectors
  b.Add("Workbook", Pattern(5000, 1));
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_EQ(b.difatSectors.size(), 4u);
  // The second DIFAT sector's link slot points back to the first.
  Put32(bytes, b.SectorOffset(b.difatSectors[1]) + b.sectorSize - 4, b.difatSectors[0]);
  TCompoundFile file;
  EXPECT_THROW(
      {
        try {
          file.OpenMemory(bytes);
        } catch (const EXLSError& e) {
          EXPECT_STREQ(e.what(), "The compound file is damaged: the DIFAT chain loops");
          throw;
        }
      },
      EXLSError);
}

// A damaged stream that the reader does not need leaves the others readable.
TEST(CompoundFileTest, DamagedStreamFailsOnlyWhenOpened) {
  TCfbBuilder b;
  b.Add("Workbook", Pattern(9000, 1)).Add("\x05SummaryInformation", Pattern(5000, 2));
  std::vector<uint8_t> bytes = b.Build();
  const uint32_t s = b.streamStart["\x05SummaryInformation"];
  // The SummaryInformation chain loops back after one sector, but opening the file and reading
  // Workbook still succeed.
  Put32(bytes, b.FatEntryOffset(s + 1), s);
  TCompoundFile file;
  file.OpenMemory(bytes);
  EXPECT_EQ(ReadAll(file, "Workbook"), Pattern(9000, 1));
  EXPECT_THROW(file.OpenStream("\x05SummaryInformation"), EXLSError);
}

// A taken stream of consecutive sectors reads the file in place, any other a copy: both give the
// bytes an opened stream gives, and a file cut short inside the last sector ends them in zeros.
TEST(CompoundFileTest, TakenStreamsReadLikeOpenedOnes) {
  enum class TLayout { Consecutive, Reordered, CutShort };
  for (TLayout layout : {TLayout::Consecutive, TLayout::Reordered, TLayout::CutShort}) {
    SCOPED_TRACE(static_cast<int>(layout));
    TCfbBuilder b;
    // 9000 / 512 gives 17 full sectors plus 296 bytes.
    const std::vector<uint8_t> data = Pattern(9000, 4);  // 18 sectors, the last one part full
    b.Add("Workbook", data).Add("Tiny", Pattern(64, 5));
    std::vector<uint8_t> bytes = b.Build();
    std::vector<uint8_t> expected = data;
    const uint32_t s = b.streamStart["Workbook"];
    if (layout == TLayout::Reordered) {
      // The first two sectors change places and the chain runs s+1, s, s+2, ...
      const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(b.SectorOffset(s));
      // The first two sectors swap contents and are relinked as s + 1, s, s + 2, with the
      // directory starting at s + 1. The bytes are unchanged, but the sectors are no longer in
      // order.
      std::swap_ranges(first, first + 512, first + 512);
      Put32(bytes, b.FatEntryOffset(s + 1), s);
      Put32(bytes, b.FatEntryOffset(s), s + 2);
      Put32(bytes, b.DirEntryOffset(1) + 116, s + 1);
    } else if (layout == TLayout::CutShort) {
      // The stream's sectors come last, so the file ends where sector s + 18 would begin.
      ASSERT_EQ(bytes.size(), b.SectorOffset(s + 18));  // the stream comes last
      // Keeps 8900 of the stream's 9000 bytes; the last 100 are expected to read as zeros.
      bytes.resize(b.SectorOffset(s) + 8900);
      std::fill(expected.begin() + 8900, expected.end(), 0);
    }
    // Held in memory, or read as needed from a source that starts with other bytes.
    for (const bool fromSource : {false, true}) {
      SCOPED_TRACE(fromSource ? "from a source" : "in memory");
      // Seven leading bytes make Open work from the source's current position instead of from
      // offset 0.
      TMemoryStream source(std::string(7, 'x') + std::string(bytes.begin(), bytes.end()));
      source.Seek(7);
      TCompoundFile opened, taken;
      if (fromSource) {
        opened.Open(source);
        taken.Open(source);
      } else {
        opened.OpenMemory(bytes);
        taken.OpenMemory(bytes);
      }
      EXPECT_EQ(ReadAll(opened, "Workbook"), expected);
      TCompoundStream stream = taken.TakeStream("workbook");
      // After TakeStream, the file no longer offers its other streams.
      EXPECT_FALSE(taken.HasStream("Tiny"));  // the file gave its bytes away
      ASSERT_EQ(stream.Size(), expected.size());
      std::vector<uint8_t> all(expected.size());
      ASSERT_EQ(stream.Read(all.data(), all.size()), all.size());
      EXPECT_EQ(all, expected);
      // Seeking 10 back from 9000 gives 8990.
      EXPECT_EQ(stream.Seek(-10, SEEK_END), 8990u);
      uint8_t tail[32];
      ASSERT_EQ(stream.Read(tail, sizeof tail), 10u);
      EXPECT_TRUE(std::equal(tail, tail + 10, expected.end() - 10));
    }
  }
  TCompoundFile file;
  file.OpenMemory(TCfbBuilder().Add("Book", Pattern(5000, 6)).Build());
  // A name the file lacks makes TakeStream throw.
  EXPECT_THROW((void)file.TakeStream("Workbook"), EXLSError);
}

// A workbook stream larger than the window, read from a file in pieces of every size with seeks
// back and forth, gives the stream's bytes; a file cut short after the open ends the stream early
// instead of failing.
TEST(CompoundFileTest, StreamFromAFileReadsThroughItsWindow) {
  // Three full windows plus 777 bytes, so reads must cross window edges.
  const std::vector<uint8_t> data = Pattern(3 * TCompoundStream::kWindowSize + 777, 8);
  TCfbBuilder b;
  b.Add("Workbook", data).Add("Tiny", Pattern(64, 5));
  const std::vector<uint8_t> bytes = b.Build();
  const uint32_t s = b.streamStart["Workbook"];
  test::TTempDir dir;
  const std::string path = dir.Write("book.xls", std::string(bytes.begin(), bytes.end()));
  TFileStream source(path);
  TCompoundFile file;
  file.Open(source);
  EXPECT_EQ(ReadAll(file, "Tiny"), Pattern(64, 5));
  TCompoundStream stream = file.TakeStream("Workbook");
  ASSERT_EQ(stream.Size(), data.size());

  std::vector<uint8_t> got(data.size());
  size_t at = 0;
  // Piece sizes are 1, 4, 13, 40, 121 and so on, each reduced modulo twice the window. Reads
  // therefore start and end at varied offsets inside windows, and the last one is limited to what
  // remains.
  for (size_t piece = 1; at < data.size(); piece = piece * 3 + 1) {
    const size_t n = std::min(piece % (2 * TCompoundStream::kWindowSize), data.size() - at);
    ASSERT_EQ(stream.Read(got.data() + at, n), n);
    at += n;
  }
  EXPECT_EQ(got, data);
  // Seek targets: near the start, 3 bytes before the end (a short read), 2 bytes before a window
  // edge (4 bytes across two windows), and back to 0.
  for (const size_t pos :
       {size_t{5}, data.size() - 3, TCompoundStream::kWindowSize - 2, size_t{0}}) {
    ASSERT_EQ(stream.Seek(static_cast<int64_t>(pos), SEEK_SET), pos);
    uint8_t four[4] = {};
    const size_t n = std::min<size_t>(4, data.size() - pos);
    ASSERT_EQ(stream.Read(four, 4), n);
    EXPECT_TRUE(std::equal(four, four + n, data.begin() + static_cast<std::ptrdiff_t>(pos)));
  }

  // Truncates the file on disk to 1000 bytes into the stream's first sector while the stream is
  // open.
  std::filesystem::resize_file(path, b.SectorOffset(s) + 1000);
  std::vector<uint8_t> rest(data.size());
  stream.Seek(TCompoundStream::kWindowSize, SEEK_SET);
  // The second window's bytes are gone, so the read returns 0 instead of throwing.
  EXPECT_EQ(stream.Read(rest.data(), rest.size()), 0u);
  stream.Seek(0, SEEK_SET);
  EXPECT_EQ(stream.Read(rest.data(), 10), 10u);  // still in the window
}

// Reading a missing file throws a message with the quoted path followed by the system's error
// text.
TEST(CompoundFileTest, MissingFileGivesTheSystemMessage) {
  TXLSReader reader;
  reader.SetFilename("/nonexistent/dir/book.xls");
  try {
    reader.Read();
    FAIL();
  } catch (const EXLSError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"/nonexistent/dir/book.xls\". No such file or directory");
  }
}

}  // namespace
}  // namespace vantrel
