/*
 * Tests TXLSCellStore, the per-row cell storage that the workbook readers fill. Numbers are
 * compacted into the smallest exact kind, each kind stored reads back with its style, writes
 * inside a row rebuild it while left-to-right appends do not, and positions are bounded to 16384
 * columns and 1048576 rows. A long double model of the compaction rule checks CompactKind at the
 * edges of its tolerances. A random run compares 20000 mixed writes with a plain map, including
 * the covered-column counts the readers query and the shared-string references.
 */
#include "workbook/CellStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ios>
#include <map>
#include <random>
#include <vector>

#include "base/NumberText.h"
#include "workbook/SharedStrings.h"
#include "workbook/XLSError.h"

namespace vantrel {
namespace {

// The store keeps a pointer to strings, which is declared first so that it outlives the store.
class CellStoreTest : public ::testing::Test {
 protected:
  TSharedStringTable strings;
  TXLSCellStore store{&strings};

  // A missing cell is reported as a test failure before the number is returned.
  double NumberAt(int col, int row) {
    TCellValue v;
    EXPECT_TRUE(store.FindCell(col, row, v));
    return v.number;
  }
};

// Checks that stmt throws EXLSError with exactly msg; no exception adds a failure, and an
// exception of another type is not caught here.
#define EXPECT_THROW_MSG(stmt, msg)              \
  try {                                          \
    stmt;                                        \
    ADD_FAILURE() << "no exception from " #stmt; \
  } catch (const EXLSError& e) {                 \
    EXPECT_STREQ(e.what(), msg);                 \
  }

TEST_F(CellStoreTest, NumberCompactionChoosesTheSmallestExactKind) {
  // Integers take the narrowest of Int8, Int16 and Int32, and -2147483647 lies outside the Int32
  // range used, so it stays double. Values with two decimals become hundredths and four decimals
  // ten-thousandths while the value times 10000 fits: 214748.3648 scales to 2147483648, one past
  // the maximum.
  const struct {
    double value;
    uint8_t kind;
    const char* text;
  } cases[] = {
      {0, ckInt8, "0"},
      {127, ckInt8, "127"},
      {-128, ckInt8, "-128"},
      {128, ckInt16, "128"},
      {-129, ckInt16, "-129"},
      {32767, ckInt16, "32767"},
      {32768, ckInt32, "32768"},
      {-32769, ckInt32, "-32769"},
      {2147483647, ckInt32, "2147483647"},
      {-2147483646, ckInt32, "-2147483646"},
      {-2147483647, ckDouble, "-2147483647"},
      {2147483648.0, ckDouble, "2147483648"},
      {12.5, ckHundredths, "12.5"},
      {0.13, ckHundredths, "0.13"},
      {0.1 + 0.2, ckHundredths, "0.3"},
      {0.1234, ckTenThousandths, "0.1234"},
      {-5.0001, ckTenThousandths, "-5.0001"},
      {0.0001, ckTenThousandths, "0.0001"},
      {8191.1234, ckTenThousandths, "8191.1234"},
      {214748.3647, ckDouble, "214748.3647"},  // binary error x 10000 exceeds the tolerance
      {214748.3648, ckDouble, "214748.3648"},
      {1.0 / 3, ckDouble, "0.333333333333333"},
      {0.00005, ckDouble, "0.00005"},
      {1e-13, ckDouble, "1E-13"},  // a tiny non-zero value never becomes 0
      {-1e-300, ckDouble, "-1E-300"},
      {1e20, ckDouble, "1E20"},
      {NAN, ckDouble, "NAN"},
  };
  // Each case gets its own row, written twice: column 0 without a style and column 1 with style 7,
  // so the style must not change the kind chosen.
  int row = 0;
  for (const auto& c : cases) {
    store.StoreNumber(0, row, c.value, 0);
    store.StoreNumber(1, row, c.value, 7);  // the same with a style
    for (int col = 0; col < 2; ++col) {
      TCellValue v;
      ASSERT_TRUE(store.FindCell(col, row, v));
      EXPECT_EQ(v.kind, c.kind) << c.value;
      EXPECT_EQ(v.style, col ? 7 : 0);
      EXPECT_EQ(store.AsString(col, row), c.text);
      // NaN never equals itself, and 0.1 + 0.2 is stored as the double nearest 0.3, so neither is
      // compared with its input.
      if (!std::isnan(c.value) && c.value != 0.1 + 0.2) {
        EXPECT_EQ(v.number, c.value) << c.text;  // exactly the nearest double of the decimal
      }
    }
    ++row;
  }
  // Row 14 holds the fifteenth case, 0.1 + 0.2.
  EXPECT_EQ(NumberAt(0, 14), 0.3);  // 0.1 + 0.2 comes back as the double nearest 0.3
}

// The compaction decides cheaply in double arithmetic first; it must give the kind and value of
// the plain rule (ten-thousandths in extended precision within 1e-8 of an integer) on both sides of
// that tolerance and of the cheap test's own margin.
TEST(CellStoreCompaction, AgreesWithTheExtendedPrecisionRuleAtItsEdges) {
  // The reference rule: non-finite values, integers and magnitudes of 214749 or more go to
  // CompactKind itself. Any other value is scaled by 10000 in long double and accepted only within
  // 1e-8 of a non-zero integer in the range used. That integer becomes Int32 if divisible by
  // 10000, hundredths if divisible by 100, else ten-thousandths; e.g. 12.34 scales to 123400,
  // which gives hundredths 1234.
  auto model = [](double x, int32_t& out) -> uint8_t {
    if (!std::isfinite(x) || x == std::trunc(x) || !(std::fabs(x) < 214749.0))
      return TXLSCellStore::CompactKind(x, &out);  // integers and large values: not at issue here
    const long double s = static_cast<long double>(x) * 10000.0L;
    const long double n = std::nearbyint(s);
    if (std::fabs(n - s) >= 0.00000001L || n > 2147483647.0L || n < -2147483646.0L || n == 0)
      return ckDouble;
    const auto ni = static_cast<int32_t>(n);
    // Each comma expression sets out and then returns the kind.
    if (ni % 10000 == 0) return out = ni / 10000, ckInt32;
    if (ni % 100 == 0) return out = ni / 100, ckHundredths;
    return out = ni, ckTenThousandths;
  };
  // Compares the kind, and for compacted kinds also the stored integer, with the value printed as
  // a hex float so the exact double is visible.
  auto check = [&](double x) {
    if (::testing::Test::HasFailure()) return;  // one report, not thousands
    int32_t expected = 0, got = 0;
    const uint8_t kind = model(x, expected);
    ASSERT_EQ(TXLSCellStore::CompactKind(x, &got), kind) << std::hexfloat << x;
    if (kind != ckDouble) {
      ASSERT_EQ(got, expected) << std::hexfloat << x;
    }
  };
  // Offsets around the tolerance (1e-12 in the value) and the cheap test's margin (1e-10).
  const double offsets[] = {0,     1e-13, 5e-13, 9.9e-13, 1e-12, 1.01e-12, 3e-12,
                            1e-11, 9e-11, 1e-10, 1.1e-10, 1e-9,  5e-5,     4.9999e-5};
  // The bases range from the smallest ten-thousandth to the largest four-decimal value in range,
  // each with both signs and each offset added and subtracted.
  for (double base : {0.0001, 0.5, 1.25, 12.34, 99.99, 1234.5678, 8191.1234, 214748.3646}) {
    for (double sign : {1.0, -1.0}) {
      for (double offset : offsets) {
        check(sign * base + offset);
        check(sign * base - offset);
      }
      double x = sign * base;
      // Steps 64 doubles up, then checks 128 steps down one ulp at a time, covering the neighbours
      // on both sides of the base.
      for (int step = 0; step < 64; ++step) x = std::nextafter(x, 1e9);
      for (int step = 0; step < 128; ++step) check(x = std::nextafter(x, -1e9));
    }
  }
  // A fixed seed makes failures repeat. Random multiples of 0.0001 over the whole range are
  // checked plain and with noise up to 2e-12, which falls on both sides of the 1e-12 tolerance.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> units(-2147483646, 2147483647);
  std::uniform_real_distribution<double> noise(-2e-12, 2e-12);
  for (int i = 0; i < 200000; ++i) {
    const double x = static_cast<double>(units(random)) / 10000.0;
    check(x);
    check(x + noise(random));
  }
}

TEST_F(CellStoreTest, EveryKindReadsBackWithAndWithoutStyle) {
  for (uint16_t style : {uint16_t{0}, uint16_t{513}}) {
    // Row 0 has no style and row 1 has style 513; each row gets one cell of every kind in columns
    // 0 to 9.
    const int r = style ? 1 : 0;
    store.StoreBlank(0, r, style);
    store.StoreBoolean(1, r, true, style);
    store.StoreBoolean(2, r, false, style);
    store.StoreError(3, r, ceDiv0, style);
    store.StoreString(4, r, "销货清单", style);
    store.StoreNumber(5, r, 3.25, style);
    // PendingFormula hands out one shared helper that is filled and then stored, so Clear is
    // called before each formula to keep fields from carrying over.
    TXLSFormulaHelper& f = store.PendingFormula();
    f.Clear();
    // A compiled formula with a numeric result: its tokens are kept, and it reads as the text 113.
    f.col = 6, f.row = r, f.style = style, f.number = 113;
    f.SetTokens(std::string_view("\x1e\x71\x00", 3));
    store.StoreFormula();
    f.Clear();
    f.col = 7, f.row = r, f.style = style;
    f.resultKind = static_cast<int>(TFormulaResultKind::String);
    f.text = "合计";
    // A formula kept as text with a string result: AsString gives the result and FormulaText gives
    // the formula.
    f.SetText("A1&\"计\"");
    store.StoreFormula();
    f.Clear();
    f.col = 8, f.row = r, f.style = style;
    f.resultKind = static_cast<int>(TFormulaResultKind::Boolean);
    f.boolean = true;
    store.StoreFormula();
    f.Clear();
    f.col = 9, f.row = r, f.style = style;
    f.resultKind = static_cast<int>(TFormulaResultKind::Error);
    f.error = ceNA;
    // An error result that also carries a reference and an area; AsString still shows only the
    // error text.
    f.hasRef = true, f.refCol = 9, f.refRow = 0;
    f.hasArea = true, f.areaCol2 = 9, f.areaRow2 = 1;
    store.StoreFormula();
    const char* texts[] = {"",     "TRUE", "FALSE", "#DIV/0!", "销货清单",
                           "3.25", "113",  "合计",  "TRUE",    "#N/A"};
    // 3.25 compacts to hundredths, like other values with two decimals.
    const uint8_t kinds[] = {ckBlank,          ckBoolean,     ckBoolean,       ckError,
                             ckString16,       ckHundredths,  ckFormulaNumber, ckFormulaString,
                             ckFormulaBoolean, ckFormulaError};
    for (int c = 0; c < 10; ++c) {
      TCellValue v;
      ASSERT_TRUE(store.FindCell(c, r, v)) << c;
      EXPECT_EQ(v.kind, kinds[c]) << c;
      EXPECT_EQ(v.style, style) << c;
      EXPECT_EQ(store.AsString(c, r), texts[c]) << c;
    }
    EXPECT_EQ(store.FormulaTokens(6, r), std::string("\x1e\x71\x00", 3));
    EXPECT_EQ(store.FormulaText(7, r), "A1&\"计\"");
  }
  // A column never written reads as empty text.
  EXPECT_EQ(store.AsString(10, 0), "");
}

TEST_F(CellStoreTest, FormulaAndKindErrors) {
  store.StoreNumber(0, 0, 1, 0);
  TXLSFormulaHelper& f = store.PendingFormula();
  f.Clear();
  // Column 1 gets a compiled formula and column 2 a text formula, so asking each for the other
  // form throws; a number or an empty cell is not a formula.
  f.col = 1;
  f.SetTokens("x");
  store.StoreFormula();
  f.col = 2;
  f.SetText("SUM(A1)");
  store.StoreFormula();
  EXPECT_THROW_MSG(store.FormulaText(0, 0), "Cell is not formula");
  EXPECT_THROW_MSG(store.FormulaText(5, 0), "Cell is not formula");
  EXPECT_THROW_MSG(store.FormulaText(1, 0), "Formula is compiled");
  EXPECT_THROW_MSG(store.FormulaTokens(2, 0), "Formula is not compiled");
  EXPECT_EQ(store.FormulaText(2, 0), "SUM(A1)");
  // bodyForm 7 is accepted when stored, but reading its text fails; resultKind 4 is refused when
  // stored.
  f.bodyForm = 7;
  f.col = 3;
  store.StoreFormula();
  EXPECT_THROW_MSG(store.FormulaText(3, 0), "Invalid formula");
  f.resultKind = 4;
  EXPECT_THROW_MSG(store.StoreFormula(), "Invalid formula cell type");
  // A negative column, or row 1048576, one past the last row, is rejected on store.
  EXPECT_THROW_MSG(store.StoreNumber(-1, 0, 1, 0), "Invalid cell position");
  EXPECT_THROW_MSG(store.StoreBlank(0, 1048576, 0), "Invalid cell position");
}

TEST_F(CellStoreTest, WritingInsideARowRebuildsIt) {
  // Column 2 after column 5 in the same row is a write inside the row, so the row is rebuilt once
  // and the columns between stay empty.
  store.StoreNumber(5, 0, 50, 0);
  store.StoreNumber(2, 0, 20, 0);
  EXPECT_EQ(store.RebuildCount(), 1u);
  EXPECT_EQ(store.AsString(5, 0), "50");
  EXPECT_EQ(store.AsString(2, 0), "20");
  for (int c : {0, 1, 3, 4, 6}) EXPECT_EQ(store.CellKind(c, 0), ckNone) << c;

  // Replacing a string releases its reference; a formula inside the row survives a rebuild.
  store.StoreString(3, 0, "old", 0);
  TXLSFormulaHelper& f = store.PendingFormula();
  f.Clear();
  f.col = 4, f.number = 9;
  f.SetText("A1");
  store.StoreFormula();
  store.StoreNumber(7, 0, 70, 0);
  const int old = strings.AddString("old");
  EXPECT_EQ(strings.RefCount(old), 1u);
  store.StoreString(3, 0, "new", 0);
  EXPECT_TRUE(strings.Count() <= old || strings.IsFree(old));
  // Column 6 lies inside the row, before column 7, so the row is rebuilt again with the formula of
  // column 4 inside it.
  store.StoreBoolean(6, 0, true, 0);
  EXPECT_EQ(store.AsString(3, 0), "new");
  EXPECT_EQ(store.AsString(4, 0), "9");
  EXPECT_EQ(store.FormulaText(4, 0), "A1");
  EXPECT_EQ(store.AsString(6, 0), "TRUE");
  EXPECT_EQ(store.AsString(7, 0), "70");
  // Appending after a rebuild goes on from the rebuilt row's last group.
  store.StoreNumber(8, 0, 80, 0);
  EXPECT_EQ(store.AsString(8, 0), "80");
}

// The readers ask for a row's covered columns before every cell they store.
TEST_F(CellStoreTest, CoveredColumnsFollowEveryWrite) {
  // covered3 and covered7 are the RowColumnCount of rows 3 and 7 after the step, one past the
  // highest column written: writing column 4 of row 3 gives 5.
  struct TStep {
    int col, row;
    double value;
    int covered3, covered7;  // of rows 3 and 7 afterwards
  };
  const TStep steps[] = {
      {0, 3, 1, 1, 0},    // a new row
      {1, 3, 2, 2, 0},    // the same kind: the last group grows
      {4, 3, 2.5, 5, 0},  // after a gap
      {0, 7, 1, 5, 1},    // another row
      {1, 7, 1, 5, 2},    // and its group
      {2, 3, 9, 5, 2},    // inside row 3: rebuilt, still as wide
      {5, 3, 9, 6, 2},    // appended after the rebuild
      {6, 3, 9, 7, 2},
  };
  for (const TStep& s : steps) {
    store.StoreNumber(s.col, s.row, s.value, 0);
    EXPECT_EQ(store.RowColumnCount(3), s.covered3) << s.col << "," << s.row;
    EXPECT_EQ(store.RowColumnCount(7), s.covered7) << s.col << "," << s.row;
  }
  // Clear empties every row; afterwards a blank at column 2 covers columns 0 to 2, so blanks count
  // as cells.
  store.Clear();
  EXPECT_EQ(store.RowColumnCount(3), 0);
  store.StoreBlank(2, 7, 0);
  EXPECT_EQ(store.RowColumnCount(7), 3);
}

// Rows 0, 3, up to 597 are written left to right with whole numbers, halves and strings in turn,
// skipping columns 49, 99 and so on; pure appends must cause no rebuild.
TEST_F(CellStoreTest, AppendingLeftToRightNeverRebuilds) {
  for (int r = 0; r < 600; r += 3)  // rows in three blocks, some absent
    for (int c = 0; c < 300; ++c) {
      if (c % 50 == 49) continue;  // gaps
      if (c % 3 == 0)
        store.StoreNumber(c, r, c, 0);
      else if (c % 3 == 1)
        store.StoreNumber(c, r, c + 0.5, 0);
      else
        store.StoreString(c, r, "s" + std::to_string(c % 7), 0);
    }
  EXPECT_EQ(store.RebuildCount(), 0u);
  // Column 296: 296 % 3 is 2, so a string, and 296 % 7 is 2, giving s2.
  EXPECT_EQ(store.AsString(296, 597), "s2");
  EXPECT_EQ(store.AsString(49, 597), "");
  EXPECT_EQ(store.AsString(0, 598), "");
  // 597 is the last row written; column 299 is a gap, so 298 is the highest column.
  EXPECT_EQ(store.MaxRow(), 597);
  EXPECT_EQ(store.MaxCol(), 298);
}

TEST_F(CellStoreTest, LongGapsAndLongGroups) {
  for (int c = 0; c < 300; ++c) store.StoreNumber(c, 0, c % 100, 0);  // groups of at most 127
  store.StoreNumber(0, 1, 1, 0);
  store.StoreNumber(300, 1, 2, 0);  // a 299-column gap
  // The last column, far beyond the previous cell.
  store.StoreNumber(16383, 1, 3, 0);
  for (int c = 0; c < 300; ++c) ASSERT_EQ(store.AsString(c, 0), std::to_string(c % 100)) << c;
  EXPECT_EQ(store.AsString(300, 1), "2");
  EXPECT_EQ(store.AsString(16383, 1), "3");
  // Probes inside the gaps of row 1, including multiples of 127.
  EXPECT_EQ(store.AsString(127, 1), "");
  EXPECT_EQ(store.AsString(254, 1), "");
  EXPECT_EQ(store.AsString(299, 1), "");
  // The row walk crosses the long groups and gaps the same way.
  std::vector<std::pair<int, double>> walked;
  // Row 2 has no cells, so the walks yield 300 + 3 = 303 cells.
  for (int row : {0, 1, 2}) {
    TXLSCellStore::TRowCells walk(store, row);
    TCellValue v;
    for (int col; walk.Next(col, v);) walked.emplace_back(col, v.number);
  }
  ASSERT_EQ(walked.size(), 303u);
  // Index 299 is the last cell of row 0, and 301 is the second cell of row 1.
  EXPECT_EQ(walked[299], (std::pair<int, double>{299, 99}));
  EXPECT_EQ(walked[301], (std::pair<int, double>{300, 2}));
  EXPECT_EQ(walked[302], (std::pair<int, double>{16383, 3}));
}

TEST_F(CellStoreTest, ExtremePositions) {
  // The very last cell of the grid; the next write lies before it in the same row.
  store.StoreNumber(16383, 1048575, 42, 0);
  store.StoreString(0, 1048575, "end", 0);  // rebuild at the very last row
  EXPECT_EQ(store.AsString(16383, 1048575), "42");
  EXPECT_EQ(store.AsString(0, 1048575), "end");
  EXPECT_EQ(store.AsString(0, -1), "");
  EXPECT_EQ(store.AsString(-1, 1048575), "");
  EXPECT_EQ(store.AsString(16384, 1048575), "");
  EXPECT_EQ(store.AsString(0, 1048576), "");
}

TEST_F(CellStoreTest, RowAttributes) {
  TRowAttributes a = store.StoreRow(3, 12);
  EXPECT_EQ(a, (TRowAttributes{0, 12, 0, 300}));
  a.flags = kRowHidden | kRowCustomHeight;
  a.height = 0;
  a.outlineLevel = 2;
  store.SetRowAttributes(3, a);
  // Row 1 is declared after row 3, so rows need not arrive in order.
  store.StoreRow(1, 0);
  store.StoreNumber(0, 3, 5, 0);  // cells after attributes; row 1 sits behind row 3
  store.StoreNumber(1, 3, 6, 0);
  store.StoreNumber(0, 1, 7, 0);
  TRowAttributes got;
  ASSERT_TRUE(store.RowAttributes(3, got));
  EXPECT_EQ(got, a);
  // A row never declared has no attributes.
  EXPECT_FALSE(store.RowAttributes(2, got));
  EXPECT_EQ(store.AsString(1, 3), "6");
  EXPECT_EQ(store.AsString(0, 1), "7");
  // Attributes alone are no cell.
  store.StoreRow(9, 0);
  EXPECT_EQ(store.MaxRow(), 3);
  // Resetting an existing row keeps its cells.
  store.StoreRow(3, 0);
  ASSERT_TRUE(store.RowAttributes(3, got));
  EXPECT_EQ(got, TRowAttributes{});
  EXPECT_EQ(store.AsString(0, 3), "5");
}

// Each XLS error byte maps to a code and its display text; an unknown byte gives ceError with its
// generic text.
TEST(CellErrors, CodesAndTexts) {
  const struct {
    uint8_t xls;
    uint8_t code;
    const char* text;
  } cases[] = {{0x00, ceNull, "#NULL!"},   {0x07, ceDiv0, "#DIV/0!"},
               {0x0F, ceValue, "#VALUE!"}, {0x17, ceRef, "#REF!"},
               {0x1D, ceName, "#NAME?"},   {0x24, ceNum, "#NUM!"},
               {0x2A, ceNA, "#N/A"},       {0x99, ceError, "_ERROR_ERROR_"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorCodeFromXls(c.xls), c.code);
    EXPECT_STREQ(ErrorText(c.code), c.text);
  }
  EXPECT_STREQ(ErrorText(ceGettingData), "#GETTING_DATA");
  // A code outside the known ones also gives the generic text, and the text lookup is case
  // sensitive.
  EXPECT_STREQ(ErrorText(200), "_ERROR_ERROR_");
  EXPECT_EQ(ErrorCodeFromText("#N/A"), ceNA);
  EXPECT_EQ(ErrorCodeFromText("#n/a"), -1);
}

// Random writes in any order, overwrites included, against a plain map of expected texts.
TEST_F(CellStoreTest, RandomWritesMatchAModel) {
  // A fixed seed makes a failing index repeat.
  std::mt19937 rng(12345);
  std::map<std::pair<int, int>, std::string> model;
  // Per row, one past the highest column written; no later write lowers it.
  std::vector<int> covered(600, 0);
  for (int i = 0; i < 20000; ++i) {
    const int row = static_cast<int>(rng() % 600);
    const int col = static_cast<int>(rng() % 400);
    std::string text;
    // Six kinds of write: numbers from -300.00 to 699.99, strings drawn from fifty texts so
    // entries are shared and replaced, blanks that read as empty, booleans, text formulas whose
    // result is the loop index, and #REF! errors.
    switch (rng() % 6) {
      case 0: {
        const double v = (static_cast<int>(rng() % 100000) - 30000) / 100.0;
        store.StoreNumber(col, row, v, static_cast<uint16_t>(rng() % 3));
        text = FloatToText(v);
        break;
      }
      case 1:
        text = "t" + std::to_string(rng() % 50);
        store.StoreString(col, row, text, 0);
        break;
      case 2:
        store.StoreBlank(col, row, static_cast<uint16_t>(rng() % 2));
        break;
      case 3:
        store.StoreBoolean(col, row, true, 0);
        text = "TRUE";
        break;
      case 4: {
        TXLSFormulaHelper& f = store.PendingFormula();
        f.Clear();
        f.col = col, f.row = row, f.number = i;
        f.SetText("X");
        store.StoreFormula();
        text = std::to_string(i);
        break;
      }
      default:
        store.StoreError(col, row, ceRef, 0);
        text = "#REF!";
        break;
    }
    // A later write to the same cell overwrites the model entry, just as it overwrites the cell.
    model[{row, col}] = text;
    // The covered columns of the row written and of any other row, as the readers ask for them
    // before each cell.
    covered[static_cast<size_t>(row)] = std::max(covered[static_cast<size_t>(row)], col + 1);
    // A random other row is also checked, so a count disturbed by a write elsewhere is caught.
    const int other = static_cast<int>(rng() % 600);
    ASSERT_EQ(store.RowColumnCount(row), covered[static_cast<size_t>(row)]) << i;
    ASSERT_EQ(store.RowColumnCount(other), covered[static_cast<size_t>(other)]) << i;
  }
  for (int row = 0; row < 600; ++row)
    for (int col = 0; col < 400; ++col) {
      auto it = model.find({row, col});
      ASSERT_EQ(store.AsString(col, row), it == model.end() ? "" : it->second)
          << "row " << row << " col " << col;
    }
  // Walking each row gives exactly the model's cells, with the values FindCell gives.
  for (int row = 0; row < 600; ++row) {
    TXLSCellStore::TRowCells walk(store, row);
    TCellValue walked, found;
    std::vector<int> cols, expected;
    for (int col; walk.Next(col, walked);) {
      cols.push_back(col);
      ASSERT_TRUE(store.FindCell(col, row, found));
      ASSERT_EQ(walked.kind, found.kind);
      ASSERT_EQ(walked.style, found.style);
      ASSERT_EQ(walked.number, found.number);
      ASSERT_EQ(walked.stringIndex, found.stringIndex);
      ASSERT_EQ(walked.text, found.text);
    }
    // Model keys sort by row and then column, so a row's entries are contiguous from {row, 0}, in
    // the order the walk must give them.
    for (auto it = model.lower_bound({row, 0}); it != model.end() && it->first.first == row; ++it)
      expected.push_back(it->first.second);
    ASSERT_EQ(cols, expected) << "row " << row;
  }
  // Every string still referenced by a cell is alive; replaced ones were released.
  for (int i = 0; i < strings.Count(); ++i)
    if (!strings.IsFree(i)) {
      EXPECT_GT(strings.RefCount(i), 0u) << strings.GetString(i);
    }
}

}  // namespace
}  // namespace vantrel
