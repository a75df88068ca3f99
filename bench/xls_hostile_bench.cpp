// Reading .xls files made to be slow or to blow up, each about a megabyte: cells written right to
// left across a 16,384-column row, shared formulas that must be looked up the long way, one
// shared formula of 8,000 token bytes used by 30,000 cells, 30,000 sheets, and 30,000 labels
// whose texts share one bucket of an unkeyed 65,535-bucket FNV-1a hash. Each read must end
// within a fraction of a second: it either reads or fails with a clear message (the label says
// which). The workbooks are built in memory with the test suite's byte builders.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/workbook/biff/BiffTestWorkbook.h"
#include "workbook/XLSError.h"

namespace {

using namespace vantrel;
using namespace vantrel::test;

TBody ShrFmla(uint16_t r1, uint16_t r2, uint8_t c1, uint8_t c2, size_t tokens) {
  TBody b = TBody().U16(r1).U16(r2).U8(c1).U8(c2).U16(0).U16(static_cast<uint16_t>(tokens));
  return b.Zeros(tokens);
}

TBody SharedCell(uint16_t row, uint16_t col, uint16_t anchorRow, uint16_t anchorCol) {
  return Cell(row, col).F64(1).U16(8).U32(0).U16(5).U8(1).U16(anchorRow).U16(anchorCol);
}

std::vector<uint8_t> AsFile(TBiffBuilder& b) {
  b.Eof();
  TCfbBuilder cfb;
  cfb.Add("Workbook", b.bytes);
  return cfb.Build();
}

std::vector<uint8_t> CellsRightToLeft() {
  TBiffBuilder b = OneSheet8();
  for (int r = 0; r < 4; ++r)
    for (int c = 16383; c >= 0; --c)
      b.Rec(0x0201, Cell(static_cast<uint16_t>(r), static_cast<uint16_t>(c)));
  return AsFile(b);
}

std::vector<uint8_t> SharedFormulaLookups() {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x0006, SharedCell(0, 1, 0, 1)).Rec(0x04BC, ShrFmla(0, 65535, 1, 1, 3));
  constexpr uint16_t n = 15000;
  for (uint16_t r = 0; r < n; ++r)
    b.Rec(0x0006, SharedCell(r, 0, r, 0)).Rec(0x04BC, ShrFmla(r, r, 0, 0, 3));
  for (uint16_t r = 0; r < n; ++r) b.Rec(0x0006, SharedCell(r, 2, n - 1, 0));
  return AsFile(b);
}

std::vector<uint8_t> SharedTokenCopies() {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x0006, SharedCell(0, 0, 0, 0)).Rec(0x04BC, ShrFmla(0, 65535, 0, 255, 8000));
  for (int i = 1; i <= 30000; ++i)
    b.Rec(0x0006, SharedCell(static_cast<uint16_t>(i / 200), static_cast<uint16_t>(i % 200), 0, 0));
  return AsFile(b);
}

std::vector<uint8_t> ManySheets() {
  TBiffBuilder b;
  b.Bof8(5);
  for (int i = 0; i < 30000; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'S');  // not "S" + ...: GCC 12 warns falsely of an overlap at -O3
    b.Rec(0x0085, BoundSheet8(name));
  }
  b.Eof();
  for (int i = 0; i < 29999; ++i) b.Bof8(0x10).Eof();
  b.Bof8(0x10);
  return AsFile(b);
}

// Three-character texts whose FNV-1a hash over UTF-16 units falls into one bucket of 65,535:
// for each prefix of two characters the third is searched for.
std::vector<std::u16string> TextsSharingABucket(size_t count) {
  std::vector<std::u16string> texts;
  for (uint32_t prefix = 0; texts.size() < count; ++prefix) {
    const char16_t a = static_cast<char16_t>(0x4E00 + prefix % 20000);
    const char16_t b = static_cast<char16_t>(0x4E00 + prefix / 20000);
    const uint32_t h = (((2166136261u ^ a) * 16777619u) ^ b) * 16777619u;
    for (char16_t c = 0x100; c < 0xD800; ++c) {
      if (((h ^ c) * 16777619u) % 65535 == 0) {
        texts.push_back({a, b, c});
        break;
      }
    }
  }
  return texts;
}

std::vector<uint8_t> LabelsSharingABucket() {
  TBiffBuilder b = OneSheet8();
  int i = 0;
  for (const std::u16string& text : TextsSharingABucket(30000)) {
    b.Rec(0x0204, Cell(static_cast<uint16_t>(i / 100), static_cast<uint16_t>(i % 100))
                      .U16(3)
                      .U8(1)
                      .Utf16(text));
    ++i;
  }
  return AsFile(b);
}

void Read(benchmark::State& state, const std::function<std::vector<uint8_t>()>& make) {
  const std::vector<uint8_t> file = make();
  bool failed = false;
  for (auto _ : state) {
    TReadResult r;
    try {
      ReadBytes(*r.workbook, file);
      failed = false;
    } catch (const EXLSError&) {
      failed = true;
    }
  }
  state.SetLabel(std::to_string(file.size() / 1024) + " KiB, " +
                 (failed ? "fails clearly" : "reads"));
}

BENCHMARK_CAPTURE(Read, CellsRightToLeft, CellsRightToLeft)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, SharedFormulaLookups, SharedFormulaLookups)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, SharedTokenCopies, SharedTokenCopies)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, ManySheets, ManySheets)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, LabelsSharingABucket, LabelsSharingABucket)->Unit(benchmark::kMillisecond);

}  // namespace
