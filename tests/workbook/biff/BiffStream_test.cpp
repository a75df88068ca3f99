/*
 * Tests TXLSStream, the record reader over a workbook stream. It covers telling the Excel version
 * from the container and the first record, reading record headers and bodies with peeking, reading
 * across continuation records, and RC4 decryption once a password is accepted. Each input is built
 * in memory with TCfbBuilder or TBiffBuilder and opened through a TMemoryStream. Every test then
 * calls ReadHeader before the matching ReadBody, the order a reader walks records in. TTestCipher
 * derives the expected key stream with nettle, so the encrypted file does not depend on the
 * reader's own cipher code.
 */
#include "workbook/biff/BiffStream.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include "BiffBuilder.h"
#include "CfbBuilder.h"
#include "workbook/Stream.h"
#include "workbook/XLSError.h"

namespace vantrel {
namespace {

using test::TBiffBuilder;
using test::TBody;
using test::TCfbBuilder;

// Streams are added in list order, and TCfbBuilder links its directory entries as right siblings
// in that same order.
std::vector<uint8_t> Compound(
    std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> s) {
  TCfbBuilder b;
  for (auto& [name, data] : s) b.Add(name, data);
  return b.Build();
}

// Opens the bytes as a whole file held in memory.
TExcelVersion OpenBytes(TXLSStream& s, const std::vector<uint8_t>& bytes) {
  TMemoryStream source(bytes.data(), bytes.size());
  return s.Open(source);
}

// Each case pairs a file with the version Open must return and the stream position it must leave.
// The expected position is 4 in every compound-file case and 0 in every bare-bytes case.
TEST(BiffStreamTest, VersionFromTheContainerAndTheFirstRecord) {
  // Both record sets are a BOF followed by EOF; the first uses the BIFF8 form and the second the
  // BIFF5 form.
  const std::vector<uint8_t> records = TBiffBuilder().Bof8(5).Eof().bytes;
  const std::vector<uint8_t> records5 = TBiffBuilder().Bof5(5).Eof().bytes;
  struct TCase {
    std::vector<uint8_t> file;
    TExcelVersion version;
    size_t position;
  };
  // The bare byte arrays have no container, so only their first bytes reach the reader. A one-byte
  // input and a ZIP local header must both give xvNone rather than an error.
  const TCase cases[] = {
      {Compound({{"Book", records}, {"Workbook", records}}), xvExcel97, 4},
      {Compound({{"BOOK", records5}}), xvExcel50, 4},
      // BIFF8 records in a stream named "Book": the BOF's version decides
      {Compound({{"Book", records}}), xvExcel97, 4},
      {{0x09, 0x08, 0x10, 0x00, 0, 6}, xvNone, 0},
      {{0x09, 0x04, 0x06, 0x00}, xvExcel40, 0},
      {{0x09, 0x02, 0x06, 0x00}, xvExcel30, 0},
      {{0x09, 0x00, 0x04, 0x00}, xvExcel21, 0},
      {{0x50, 0x4B, 0x03, 0x04, 0x14, 0x00}, xvNone, 0},  // a ZIP package named .xls
      {{0x09}, xvNone, 0},
  };
  // A fresh TXLSStream for each case keeps state from one Open out of the next.
  for (const TCase& c : cases) {
    TXLSStream s;
    EXPECT_EQ(OpenBytes(s, c.file), c.version);
    EXPECT_EQ(s.Position(), c.position);
  }
}

// The compound file opens, but it holds no workbook stream. Open must throw with this exact
// message, and FAIL() catches the case where it returns normally instead.
TEST(BiffStreamTest, CompoundFileWithoutWorkbookStreamIsNoWorkbook) {
  TXLSStream s;
  const std::vector<uint8_t> bytes = Compound({{"WordDocument", std::vector<uint8_t>(100, 1)}});
  try {
    OpenBytes(s, bytes);
    FAIL();
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), "The file is not an Excel workbook");
  }
}

// The bare file holds two records, 4 + 4 bytes and 4 + 2 bytes, which adds up to the 14 that Size
// reports. It opens as xvNone and its records still read.
TEST(BiffStreamTest, HeadersBodiesAndPeek) {
  TXLSStream s;
  const std::vector<uint8_t> bytes =
      TBiffBuilder().Rec(0x0809, TBody().U32(7)).Rec(0x0201, TBody().U16(3)).bytes;
  ASSERT_EQ(OpenBytes(s, bytes), xvNone);
  // PeekId reports the next record's id without consuming it, so Position stays 0.
  EXPECT_EQ(s.PeekId(), 0x0809);
  EXPECT_EQ(s.Position(), 0u);
  uint8_t h[4], body[8];
  EXPECT_EQ(s.ReadHeader(h), 4u);
  // LastHeaderLength is the body length declared by the header just read: 4 for the 32-bit body.
  EXPECT_EQ(s.LastHeaderLength(), 4);
  EXPECT_EQ(s.ReadBodyPlain(body, 4), 4u);
  EXPECT_EQ(s.PeekId(), 0x0201);
  s.ReadHeader(h);
  // ReadBody returns the number of bytes it actually copied, so callers must check the count
  // rather than assume the requested size.
  EXPECT_EQ(s.ReadBody(body, 8), 2u);  // the stream ends inside the body
  // At the end of the records, PeekId gives 0 and ReadHeader returns 0; either one signals the
  // end.
  EXPECT_EQ(s.PeekId(), 0);
  EXPECT_EQ(s.ReadHeader(h), 0u);
  EXPECT_EQ(s.Size(), 14u);
}

// The chain is a full 8224-byte record, a full CONTINUE (0x003C) and a 0x0866 record. The 0x0866
// body is 14 bytes of 0xEE followed by 30 bytes of i * 3. A last record stops the chain.
TEST(BiffStreamTest, ContinuedReadRunsOverContinueRecords) {
  // Every record passed through is taken to hold 8224 bytes except the last one read from.
  std::vector<uint8_t> first(8224), second(8224), third(30);
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(200 + i);
  std::vector<uint8_t> frt(14, 0xEE);
  for (size_t i = 0; i < third.size(); ++i) frt.push_back(static_cast<uint8_t>(i * 3));
  TXLSStream s;
  const std::vector<uint8_t> bytes = TBiffBuilder()
                                         .Rec(0x00EB, first)
                                         .Rec(0x003C, second)
                                         .Rec(0x0866, frt)
                                         .Rec(0x0201, TBody().U16(1))
                                         .bytes;
  OpenBytes(s, bytes);
  uint8_t h[4];
  s.ReadHeader(h);
  // BeginContinued, called after the header, lets ReadBody run on into the following records. A
  // second call while continued mode is active throws.
  s.BeginContinued();
  EXPECT_THROW(s.BeginContinued(), EXLSError);
  std::vector<uint8_t> got(8224 + 8224 + 10);
  EXPECT_EQ(s.ReadBody(got.data(), 8000), 8000u);
  // ContinuedCount counts the bytes taken from the current record, here 8000 of the first.
  EXPECT_EQ(s.ContinuedCount(), 8000u);
  // 224 from the first record, all of the CONTINUE, 10 after the 14 skipped bytes of 0x0866
  EXPECT_EQ(s.ReadBody(got.data() + 8000, 8458), 8458u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), got.begin()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), got.begin() + 8224));
  // Index 16448 is 2 × 8224, the first byte after the 14 skipped bytes, so it holds third[0] = 0.
  // Index 16457 holds third[9] = 27.
  EXPECT_EQ(got[16448], 0);
  EXPECT_EQ(got[16457], 27);
  // The count restarts in each record and leaves out the 14 skipped bytes, giving 10.
  EXPECT_EQ(s.ContinuedCount(), 10u);
  s.EndContinued();
  EXPECT_FALSE(s.ContinuedActive());
}

// The 8224-byte record is followed by a record that is not a CONTINUE. A 9000-byte read must pass
// into it, so ReadBody throws instead of returning a short count.
TEST(BiffStreamTest, ContinuedReadNeedsAContinueRecord) {
  TXLSStream s;
  const std::vector<uint8_t> bytes =
      TBiffBuilder().Rec(0x00EB, std::vector<uint8_t>(8224)).Rec(0x0201, TBody().U16(1)).bytes;
  OpenBytes(s, bytes);
  uint8_t h[4];
  s.ReadHeader(h);
  s.BeginContinued();
  std::vector<uint8_t> got(9000);
  try {
    s.ReadBody(got.data(), got.size());
    FAIL();
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), "CONTINUE record is missing");
  }
}

// RC4 as the test writes it: the key of block b is MD5(H1[0..5] + b), H1 from the password and
// salt. Written here from the published algorithm, independently of the reader.
struct TTestCipher {
  // The 16-byte hash of password and salt; only its first five bytes feed the per-block keys.
  uint8_t h1[16];
  TTestCipher(std::u16string_view password, const uint8_t* salt) {
    md5_ctx m;
    md5_init(&m);
    // Each UTF-16 unit is hashed low byte first, so "secret" gives 12 bytes.
    for (char16_t c : password) {
      uint8_t u[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
      md5_update(&m, 2, u);
    }
    uint8_t h0[16];
    md5_digest(&m, 16, h0);
    md5_init(&m);
    // Sixteen rounds of five bytes of h0 plus the 16 salt bytes: 336 bytes go into one MD5.
    for (int i = 0; i < 16; ++i) {
      md5_update(&m, 5, h0);
      md5_update(&m, 16, salt);
    }
    md5_digest(&m, 16, h1);
  }
  // The block key is MD5 of h1[0..5] followed by the block number as four little-endian bytes;
  // block 1 appends 1, 0, 0, 0. RC4 runs over n zero bytes, so the output is the raw key stream.
  std::vector<uint8_t> KeyStream(uint32_t block, size_t n) const {
    uint8_t in[9];
    std::memcpy(in, h1, 5);
    for (int i = 0; i < 4; ++i) in[5 + i] = static_cast<uint8_t>(block >> (8 * i));
    uint8_t key[16];
    md5_ctx m;
    md5_init(&m);
    md5_update(&m, 9, in);
    md5_digest(&m, 16, key);
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, 16, key);
    std::vector<uint8_t> ks(n);
    arcfour_crypt(&rc4, n, ks.data(), ks.data());
    return ks;
  }
  // Builds a 54-byte body: three 16-bit words, then the salt, then the verifier and its MD5. The
  // verifier and its MD5 are XORed with bytes 0–15 and 16–31 of block 0's key stream. saltOut
  // receives a copy of the salt.
  std::vector<uint8_t> FilePass(uint8_t* saltOut, const uint8_t* salt) const {
    uint8_t verifier[16];
    for (int i = 0; i < 16; ++i) verifier[i] = static_cast<uint8_t>(0x30 + i);
    uint8_t hash[16];
    md5_ctx m;
    md5_init(&m);
    md5_update(&m, 16, verifier);
    md5_digest(&m, 16, hash);
    const auto ks = KeyStream(0, 32);
    TBody b;
    b.U16(1).U16(1).U16(1);
    for (int i = 0; i < 16; ++i) b.U8(salt[i]);
    for (int i = 0; i < 16; ++i) b.U8(verifier[i] ^ ks[i]);
    for (int i = 0; i < 16; ++i) b.U8(hash[i] ^ ks[16 + i]);
    std::memcpy(saltOut, salt, 16);
    return b.bytes;
  }
};

TEST(BiffStreamTest, Rc4DecryptsBodiesAtTheirAbsoluteOffsets) {
  uint8_t salt[16];
  // The salt bytes are 1, 12, 23 and so on, i * 11 + 1.
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(i * 11 + 1);
  const TTestCipher cipher(u"secret", salt);
  uint8_t saltCopy[16];
  const std::vector<uint8_t> filePass = cipher.FilePass(saltCopy, salt);

  // BOF (0..19), FILEPASS (20..77), a filler up to 1016, a 10-byte body at 1020 (4 bytes in
  // block 0, 6 in block 1), a filler so that the next header lies at 2046 across the boundary,
  // a body at 2050, and a BOF whose body stays plain.
  TBiffBuilder b;
  b.Bof8(5).Rec(0x002F, filePass);
  // The first two records end at 78, so this filler's body is 1016 − 78 − 4 = 934 bytes. That
  // makes the record end exactly at 1016.
  b.Rec(0x0012, std::vector<uint8_t>(1016 - b.bytes.size() - 4, 0x11));
  ASSERT_EQ(b.bytes.size(), 1016u);
  std::vector<uint8_t> plain1(10);
  for (int i = 0; i < 10; ++i) plain1[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
  b.Rec(0x0203, plain1);
  // The 10-byte record ends at 1030, so this body is 2046 − 1030 − 4 = 1012 bytes (1034 to 2045).
  // The next header then spans bytes 2046 to 2049, across the 2048 block boundary.
  b.Rec(0x0013, std::vector<uint8_t>(2046 - b.bytes.size() - 4, 0x22));
  ASSERT_EQ(b.bytes.size(), 2046u);
  const std::vector<uint8_t> plain2 = {1, 2, 3, 4, 5, 6};
  b.Rec(0x0204, plain2);
  b.Bof8(0x10);
  // The last BOF's header sits at 2056, so its body starts at 2060. The record after it has its
  // header at 2076 and its body at 2080.
  const size_t bofBody = b.bytes.size() - 16;
  b.Rec(0x0205, std::vector<uint8_t>{7, 7, 7});

  // Encrypt every body byte after FILEPASS except the last BOF's body.
  std::vector<uint8_t> file = b.bytes;
  // Byte p is XORed with byte p % 1024 of block p / 1024's key stream. The position counts from
  // the block start and includes headers, which stay plain. For example, p = 1020 uses byte 1020
  // of block 0, and p = 1024 uses byte 0 of block 1.
  auto encrypt = [&](size_t at, size_t n) {
    for (size_t p = at; p < at + n; ++p)
      file[p] ^= cipher.KeyStream(p / 1024, p % 1024 + 1)[p % 1024];
  };
  // The first filler's body, bytes 82 to 1015 (934 bytes).
  encrypt(78 + 4, 1016 - 82);
  encrypt(1020, 10);
  encrypt(1034, 2046 - 1034);
  encrypt(2050, 6);
  // Only the body after the plain BOF, bytes 2080 to 2082.
  encrypt(bofBody + 16 + 4, 3);

  TXLSStream s;
  OpenBytes(s, file);
  uint8_t h[4], body[2048];
  s.ReadHeader(h);
  s.ReadBodyPlain(body, 16);
  s.ReadHeader(h);
  // The FILEPASS body is read before any password is set, so it comes back unencrypted.
  s.ReadBody(body, 54);
  EXPECT_FALSE(s.SetPassword(body, 54, u"wrong"));
  // A body one byte short is refused even with the right password, and neither failed call turns
  // decryption on.
  EXPECT_FALSE(s.SetPassword(body, 53, u"secret"));
  EXPECT_FALSE(s.Decrypting());
  ASSERT_TRUE(s.SetPassword(body, 54, u"secret"));
  s.ReadHeader(h);
  s.ReadBody(body, s.LastHeaderLength());
  EXPECT_EQ(body[0], 0x11);
  // The filler is 934 bytes, so index 933 is its last byte.
  EXPECT_EQ(body[933], 0x11);
  s.ReadHeader(h);
  // Headers are not encrypted: h[0] is the low byte of id 0x0203.
  EXPECT_EQ(h[0], 0x03);
  s.ReadBody(body, 10);
  EXPECT_TRUE(std::equal(plain1.begin(), plain1.end(), body));
  s.ReadHeader(h);
  s.ReadBody(body, s.LastHeaderLength());
  EXPECT_EQ(body[0], 0x22);
  // Index 1011 is the last byte of the 1012-byte filler.
  EXPECT_EQ(body[1011], 0x22);
  s.ReadHeader(h);  // across the boundary
  EXPECT_EQ(h[0], 0x04);
  s.ReadBody(body, 6);
  EXPECT_TRUE(std::equal(plain2.begin(), plain2.end(), body));
  s.ReadHeader(h);
  s.ReadBodyPlain(body, 16);
  // ReadBodyPlain returns the BOF body untouched; byte 2 holds the 0x10 passed to Bof8.
  EXPECT_EQ(body[2], 0x10);
  s.ReadHeader(h);
  // This body still decrypts at its absolute offset of 2080, even though the BOF before it was
  // plain.
  s.ReadBody(body, 3);
  EXPECT_EQ(body[0], 7);
  EXPECT_EQ(body[2], 7);
  EXPECT_EQ(s.PeekId(), 0);
}

}  // namespace
}  // namespace vantrel
