#include "workbook/xlsx/ZipArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "workbook/XLSError.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::TZipBuilder;
using test::TZipMember;

std::string ReadAll(TReadStream& s, size_t step = 7) {
  std::string out;
  char buf[64];
  for (;;) {
    const size_t n = s.Read(buf, std::min(step, sizeof buf));
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

std::string ReadMember(const std::string& archive, const std::string& name) {
  TMemoryStream stream(archive);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  auto member = zip.OpenFile(name);
  return ReadAll(*member);
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXLSError& e) {
    return e.what();
  }
  return "(no error)";
}

const std::string kText = "<worksheet>" + std::string(5000, 'x') + "</worksheet>";

TEST(ZipArchive, ReadsStoredAndDeflatedMembers) {
  const std::string archive = TZipBuilder().Add("a.xml", kText, 0).Add("b.xml", kText, 8).Build();
  EXPECT_TRUE(ReadMember(archive, "a.xml") == kText);
  EXPECT_TRUE(ReadMember(archive, "b.xml") == kText);
}

TEST(ZipArchive, LooksUpNamesWithoutCaseButNotWithALeadingSlash) {
  const std::string archive = TZipBuilder().Add("xl/workbook.xml", "wb").Build();
  TMemoryStream stream(archive);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  EXPECT_EQ(zip.IndexOfFile("XL/WORKBOOK.XML"), 0);
  EXPECT_EQ(zip.IndexOfFile("/xl/workbook.xml"), -1);
  EXPECT_EQ(MessageOf([&] { zip.OpenFile("xl/missing.xml"); }),
            "Can not find file xl/missing.xml in ZIP");
}

TEST(ZipArchive, DuplicateNamesFindTheFirst) {
  const std::string archive = TZipBuilder().Add("s.xml", "v1").Add("s.xml", "v2").Build();
  EXPECT_EQ(ReadMember(archive, "s.xml"), "v1");
}

TEST(ZipArchive, EndRecordSearchWindows) {
  // The directory lists one of the two members, so the count tells whether the end record was
  // found (1) or the archive was walked by its local headers (2). The last 278 bytes are always
  // searched, the last 1,302 from 1,024 bytes of archive on, the last 66,582 from 65,536 on.
  struct TCase {
    size_t comment, padding;
    int members;
  } cases[] = {{0, 0, 1},    {200, 0, 1},      {1000, 0, 1}, {1000, 60000, 1},
               {2000, 0, 2}, {2000, 70000, 1}, {70000, 0, 2}};
  for (const auto& c : cases) {
    test::TZipMember hidden{"hidden.xml", std::string(c.padding, 'p'), 0, false, {}, false};
    const std::string archive = TZipBuilder()
                                    .Add(hidden)
                                    .Add("b.xml", "bee", 0)
                                    .Comment(std::string(c.comment, 'c'))
                                    .Build();
    TMemoryStream stream(archive);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    EXPECT_EQ(zip.Count(), c.members) << c.comment << " " << c.padding;
    EXPECT_EQ(ReadMember(archive, "b.xml"), "bee") << c.comment;
  }
}

TEST(ZipArchive, DeferredSizesComeFromTheCentralDirectory) {
  TZipMember m{"a.xml", kText, 8, true, {}, true};
  TZipMember n{"b.xml", "second", 8, true, {}, true};
  const std::string archive = TZipBuilder().Add(m).Add(n).Build();
  EXPECT_TRUE(ReadMember(archive, "a.xml") == kText);
  EXPECT_EQ(ReadMember(archive, "b.xml"), "second");
  // Without a central directory the local-header walk inflates such a member to find its end.
  const std::string walked = TZipBuilder().Add(m).Add(n).WithoutCentralDirectory().Build();
  EXPECT_TRUE(ReadMember(walked, "a.xml") == kText);
  EXPECT_EQ(ReadMember(walked, "b.xml"), "second");
}

TEST(ZipArchive, StoredMemberReadsItsSizeThenNothing) {
  const std::string archive = TZipBuilder().Add("a.bin", "0123456789", 0).Add("b", "zz", 0).Build();
  TMemoryStream stream(archive);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  auto s = zip.OpenFile("a.bin");
  EXPECT_EQ(s->Size(), 10);
  char buf[32];
  EXPECT_EQ(s->Read(buf, sizeof buf), 10u);
  EXPECT_EQ(s->Read(buf, sizeof buf), 0u);
}

TEST(ZipArchive, UnknownMethodOpensButFailsToRead) {
  TZipMember m{"a.xml", "data", 9, false, "rawbytes", true};
  const std::string archive = TZipBuilder().Add(m).Build();
  TMemoryStream stream(archive);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  auto s = zip.OpenFile("a.xml");
  char buf[8];
  EXPECT_EQ(MessageOf([&] { s->Read(buf, 8); }), "ZIP file is not open");
}

TEST(ZipArchive, BrokenArchivesFailWithTheirMessages) {
  const std::string good = TZipBuilder().Add("a.xml", kText).Build();
  const size_t endRecord = good.size() - 22;
  const size_t directory =
      static_cast<uint8_t>(good[endRecord + 16]) | static_cast<uint8_t>(good[endRecord + 17]) << 8;
  struct TCase {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::vector<TCase> cases;
  {
    std::string b = good;  // the directory's offset points past the end
    b[endRecord + 16] = '\xF0';
    b[endRecord + 19] = '\x7F';
    cases.push_back({"directory offset", b, "File is not a valid ZIP file"});
  }
  {
    std::string b = good;  // more entries than the directory holds
    b[endRecord + 8] = '\x09';
    cases.push_back({"entry count", b, "File is not a valid ZIP file"});
  }
  {
    std::string b = good;  // the local header offset points into the data
    b[directory + 42] = '\x05';
    cases.push_back({"local offset", b, "Unknown zip file"});
  }
  {
    std::string b = good;  // damaged deflate data
    for (size_t i = 40; i < 60; ++i) b[i] = '\xFF';
    cases.push_back({"deflate data", b, "ZLib decompress error"});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] {
                TMemoryStream stream(c.bytes);
                TXLSZipArchive zip;
                zip.OpenRead(stream);
                auto s = zip.OpenFile("a.xml");
                ReadAll(*s, 64);
              }),
              c.message)
        << c.what;
  }
}

TEST(ZipArchive, TruncatedAndForeignBytesOpenWithWhatTheyHold) {
  const std::string good = TZipBuilder().Add("a.xml", kText).Add("b.xml", "bee").Build();
  // Cut before the directory: the walk over the local headers still finds the members that are
  // whole; a cut inside a member's data gives a short member, never more.
  for (size_t cut :
       {size_t{0}, size_t{3}, size_t{29}, size_t{60}, good.size() / 2, good.size() - 30}) {
    const std::string bytes = good.substr(0, cut);
    TMemoryStream stream(bytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    if (zip.IndexOfFile("a.xml") < 0) continue;
    auto s = zip.OpenFile("a.xml");
    try {
      EXPECT_LE(ReadAll(*s, 64).size(), kText.size()) << cut;
    } catch (const EXLSError& e) {
      EXPECT_STREQ(e.what(), "ZLib decompress error") << cut;
    }
  }
}

// Opens the archive and reads the member to its end; the message of the failure, or "(no error)".
std::string OpenAndRead(const std::string& archive, const std::string& name) {
  return MessageOf([&] {
    TMemoryStream stream(archive);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    auto member = zip.OpenFile(name);
    ReadAll(*member, 64);
  });
}

TEST(ZipArchive, TheDirectoryMustAgreeWithTheMembers) {
  // A member listed under another name, or with other sizes, than its local header gives.
  const auto listedAs = [](const std::string& name, uint32_t compressed) {
    return TZipBuilder()
        .Add({"a.xml", "abc", 0, false, {}, false})
        .ListAt(name, 0, compressed, 3)
        .Build();
  };
  EXPECT_EQ(OpenAndRead(listedAs("b.xml", 3), "b.xml"),
            "ZIP local header of b.xml does not match the central directory");
  EXPECT_EQ(OpenAndRead(listedAs("a.xml", 2), "a.xml"),
            "ZIP local header of a.xml does not match the central directory");
  EXPECT_EQ(OpenAndRead(listedAs("a.xml", 3), "a.xml"), "(no error)");

  // Two directory entries for one local header.
  EXPECT_EQ(
      OpenAndRead(TZipBuilder().Add("a.xml", "abc", 0).ListAt("a.xml", 0, 3, 3).Build(), "a.xml"),
      "ZIP members a.xml and a.xml overlap");

  // A member hidden inside the stored data of another, each with a sound local header: the kind
  // of archive that makes a few bytes inflate many times over.
  const std::string inner =
      TZipBuilder().Add("inner.xml", kText, 8).WithoutCentralDirectory().Build();
  const std::string nested =
      TZipBuilder()
          .Add("outer.xml", inner, 0)
          .ListAt("inner.xml", 30 + 9, static_cast<uint32_t>(inner.size() - 30 - 9),
                  static_cast<uint32_t>(kText.size()), 8)
          .Build();
  EXPECT_EQ(OpenAndRead(nested, "inner.xml"), "ZIP members outer.xml and inner.xml overlap");
}

TEST(ZipArchive, InflationIsBounded) {
  // 20 MB that deflate to 20 KB: refused early, after little output.
  const std::string bomb = TZipBuilder().Add("bomb.xml", std::string(20 << 20, '<')).Build();
  ASSERT_LT(bomb.size(), 40000u);
  size_t given = 0;
  EXPECT_EQ(MessageOf([&] {
              TMemoryStream stream(bomb);
              TXLSZipArchive zip;
              zip.OpenRead(stream);
              auto member = zip.OpenFile("bomb.xml");
              std::string buffer(65536, '\0');
              while (size_t n = member->Read(buffer.data(), buffer.size())) given += n;
            }),
            "ZIP file bomb.xml inflates more than 100-fold");
  EXPECT_LT(given, 1u << 20);

  // A part that compresses as well as real ones do reads whole.
  std::string rows;
  for (int r = 1; rows.size() < 400000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 37 % 1000) + "</v></c></row>";
  EXPECT_TRUE(ReadMember(TZipBuilder().Add("rows.xml", rows).Build(), "rows.xml") == rows);

  // All reads of one opened archive together, re-reads included, give at most 100 times its size
  // (at least 64 MiB): a workbook that names one part a thousand times cannot read it a thousand
  // times.
  const std::string archive = TZipBuilder().Add("a.xml", std::string(1 << 20, 'a'), 0).Build();
  TMemoryStream stream(archive);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  int reads = 0;
  const std::string message = MessageOf([&] {
    std::string buffer(1 << 20, '\0');
    for (;; ++reads) {
      auto member = zip.OpenFile("a.xml");
      while (member->Read(buffer.data(), buffer.size()) > 0) {
      }
    }
  });
  EXPECT_EQ(message,
            "ZIP archive inflates to more than " + std::to_string(100 * archive.size()) + " bytes");
  EXPECT_EQ(reads, 100);
}

}  // namespace
}  // namespace vantrel
