/*
 * Tests the shared string table, whose slots hold texts with reference counts. A slot freed by its
 * last release goes on a free list that later additions fill first, except that freeing the last
 * index shrinks the table. A lookup index lets AddString find an existing text; AppendString
 * bypasses it until RebuildIndex runs. Each slot records a storage form chosen from its
 * characters, rich runs and extension bytes. The table stores texts in shared memory chunks, and
 * cells in TXLSCellStore refer to slots by index.
 */
#include "workbook/SharedStrings.h"

#include <gtest/gtest.h>

#include "workbook/CellStore.h"
#include "workbook/XLSError.h"

namespace vantrel {
namespace {

void ExpectError(const std::function<void()>& f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(SharedStrings, CellsShareOneIndexAndFreedSlotsAreReused) {
  TSharedStringTable sst;
  TXLSCellStore cells(&sst);
  sst.AddString("first");
  // Both cells store the same text, so they share one slot and each adds a reference to it, which
  // gives slot 1 a count of 2.
  cells.StoreString(0, 0, "商品", 0);
  cells.StoreString(1, 0, "商品", 0);
  sst.AddString("last");
  TCellValue a, b;
  ASSERT_TRUE(cells.FindCell(0, 0, a));
  ASSERT_TRUE(cells.FindCell(1, 0, b));
  EXPECT_EQ(a.stringIndex, 1u);
  EXPECT_EQ(b.stringIndex, 1u);
  EXPECT_EQ(sst.RefCount(1), 2u);
  // Slots 0 "first", 1 "商品" and 2 "last".
  EXPECT_EQ(sst.Count(), 3);

  // One reference still remains, so the text survives.
  sst.Release(1);
  EXPECT_EQ(sst.GetString(1), "商品");
  // The second release drops the count to zero, so slot 1 becomes free but Count stays 3 because
  // it is not the last index.
  sst.Release(1);
  EXPECT_TRUE(sst.IsFree(1));
  EXPECT_EQ(sst.FreeCount(), 1);
  EXPECT_EQ(sst.GetString(1), "");
  // A freed slot cannot be revived by adding a reference; only a new addition fills it.
  ExpectError([&] { sst.AddRef(1); }, "SST String is Nil");
  EXPECT_EQ(sst.AddString("商品"), 1);  // no longer found: a new record in the freed slot
  EXPECT_EQ(sst.FreeCount(), 0);
  EXPECT_EQ(sst.Count(), 3);
  // Once the free list is empty, a new text goes past the end at index 3.
  EXPECT_EQ(sst.AddString("brand new"), 3);
}

TEST(SharedStrings, ReleasingTheLastIndexLowersTheCount) {
  TSharedStringTable sst;
  sst.AppendString("a");
  const int last = sst.AppendString("b");
  sst.AddRef(last);
  // Index 1 is the last, so releasing it shrinks the table to one slot instead of adding it to the
  // free list.
  sst.Release(last);
  EXPECT_EQ(sst.Count(), 1);
  EXPECT_EQ(sst.FreeCount(), 0);
  ExpectError([&] { sst.GetString(1); }, "Index out of range");
  ExpectError([&] { sst.GetString(-1); }, "Index out of range");
}

TEST(SharedStrings, FormsFollowTheCharacters) {
  TSharedStringTable sst;
  const int narrow = sst.AddString("10×20");  // U+00D7 fits in 8 bits
  const int wide = sst.AddString("10件");
  const TFontRun runs[] = {{0, 1}, {2, 5}};
  const int rich8 = sst.AppendFormattedString("bold", runs);
  const int rich16 = sst.AppendFormattedString("加粗", runs);
  const int ext = sst.AppendFormattedString("ruby", runs, "ext-bytes");
  const int plainExt = sst.AppendFormattedString("x", {}, "e");
  const uint8_t raw8[] = {'a', 0xE9};
  const char16_t raw16[] = {u'税', u'率'};
  const int r8 = sst.AppendRaw8(2, raw8);
  const int r16 = sst.AppendRaw16(2, raw16);
  // The cases show one bit for 16-bit characters (1), one for extension bytes (4) and one for rich
  // font runs (8): rich and wide gives 9, rich with extension gives 12.
  EXPECT_EQ(sst.Form(narrow), 0);
  EXPECT_EQ(sst.Form(wide), 1);
  EXPECT_EQ(sst.Form(rich8), 8);
  EXPECT_EQ(sst.Form(rich16), 9);
  EXPECT_EQ(sst.Form(ext), 12);
  EXPECT_EQ(sst.Form(plainExt), 4);
  EXPECT_EQ(sst.GetString(narrow), "10×20");
  EXPECT_EQ(sst.CharCount(narrow), 5u);
  EXPECT_EQ(sst.GetString(wide), "10件");
  EXPECT_EQ(sst.GetString(rich16), "加粗");
  EXPECT_EQ(sst.GetString(ext), "ruby");
  EXPECT_EQ(sst.FontRuns(rich16), std::vector<TFontRun>(std::begin(runs), std::end(runs)));
  // The 8-bit raw bytes are taken as single-byte characters, so 0xE9 reads back as é.
  EXPECT_EQ(sst.GetString(r8), "aé");
  EXPECT_EQ(sst.GetString(r16), "税率");
  EXPECT_EQ(sst.RefCount(r16), 0u);  // appended strings start without references
}

TEST(SharedStrings, IndexRebuiltAfterAppendingFindsAppendedTexts) {
  TSharedStringTable sst;
  for (int i = 0; i < 70000; ++i) sst.AppendString("s" + std::to_string(i));
  // The 70000 appended texts were never indexed, and without this rebuild AddString would not find
  // them.
  sst.RebuildIndex();
  EXPECT_EQ(sst.AddString("s69999"), 69999);
  EXPECT_EQ(sst.AddString("s0"), 0);
  EXPECT_EQ(sst.AddString("S0"), 70000);  // compared exactly, case included
  // A cell of an index above 65535 uses the wide index kind.
  TXLSCellStore cells(&sst);
  cells.StoreStringIndex(0, 0, 69999, 0);
  // 69999 is above 65535, so the cell needs the wide kind.
  EXPECT_EQ(cells.CellKind(0, 0), ckString32);
  EXPECT_EQ(cells.AsString(0, 0), "s69999");
}

TEST(SharedStrings, IndexKeepsFindingTextsWhileItGrows) {
  // Enough texts to make the index double its buckets twice after adding, with releases and
  // reused slots in between.
  TSharedStringTable sst;
  constexpr int n = 100000;
  for (int i = 0; i < n; ++i) ASSERT_EQ(sst.AddString("t" + std::to_string(i)), i);
  for (int i = 0; i < n; i += 3) sst.Release(i);
  // Index 99999 is a multiple of 3 but is the last index, so releasing it shrinks the table to
  // 99999 slots and leaves 33333 on the free list rather than n / 3 + 1.
  EXPECT_EQ(sst.FreeCount(), n / 3);
  for (int i = 0; i < n; ++i) {
    const int found = sst.AddString("t" + std::to_string(i));
    // The multiples of 3 are no longer found; they fill the free slots in order (t0 into 0, t3
    // into 3, and so on), and t99999 is appended at 99999 once the list is empty.
    if (i % 3) {
      ASSERT_EQ(found, i);
    }
  }
  EXPECT_EQ(sst.FreeCount(), 0);
  EXPECT_EQ(sst.Count(), n);
  for (int i = 0; i < n; i += 3) ASSERT_EQ(sst.GetString(i), "t" + std::to_string(i)) << i;
  for (int i = n; i < 2 * n; ++i) ASSERT_EQ(sst.AddString("t" + std::to_string(i)), i);
  EXPECT_EQ(sst.AddString("t0"), 0);
  EXPECT_EQ(sst.AddString("t199999"), 199999);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Records share chunks of memory; texts of every size, across chunk boundaries and larger than a
// chunk, read back whole, also after others were released and their slots reused.
TEST(SharedStrings, TextsOfEverySizeReadBackWhole) {
  TSharedStringTable table;
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "货" + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x');
    if (i % 500 == 7) text += std::string(70000, 'y');  // larger than a chunk
    texts.push_back(text);
    ASSERT_EQ(table.AppendString(text), i);
  }
  // Every third index is released once after one extra reference; 2997 is the largest such index
  // and not the last slot, so all 1000 of them land on the free list.
  for (int i = 0; i < 3000; i += 3) {
    table.AddRef(i);
    table.Release(i);
  }
  for (int i = 0; i < 3000; ++i) {
    if (i % 3 == 0) {
      EXPECT_TRUE(table.IsFree(i));
      continue;
    }
    ASSERT_EQ(table.GetString(i), texts[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(table.AddString("新"), 0);  // the first free slot
  EXPECT_EQ(table.GetString(0), "新");
  EXPECT_EQ(table.GetString(1), texts[1]);
}

}  // namespace
}  // namespace vantrel
