// Cell store: store and read back 1,000,000 cells row by row, left to right, as both workbook
// formats deliver them. Reports nanoseconds per cell and bytes of store memory per cell.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"

namespace {

using vantrel::TCellValue;
using vantrel::TSharedStringTable;
using vantrel::TXLSCellStore;

// Neither column count used below divides this exactly: 13 columns give 76,923 rows (999,999
// cells) and 256 give 3,906 rows (999,936 cells).
constexpr int kCells = 1000000;

enum class TValues { SmallIntegers, Doubles, StringIndexes };

// Cells are stored in row order, left to right within each row.
void StoreAll(TXLSCellStore& store, int cols, TValues values) {
  const int rows = kCells / cols;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      switch (values) {
        case TValues::SmallIntegers:
          // Values run from 0 to 99.
          store.StoreNumber(c, r, (r + c) % 100, 0);
          break;
        case TValues::Doubles:
          store.StoreNumber(c, r, (r + c) / 3.0 + 0.1, 0);
          break;
        case TValues::StringIndexes:
          // Indexes run from 0 to 999, matching the 1,000 strings that `Prepare` appends.
          store.StoreStringIndex(c, r, static_cast<uint32_t>((r * 7 + c) % 1000), 0);
          break;
      }
    }
}

// Summing both fields of every cell found makes every read feed the result passed to
// `DoNotOptimize`.
double ReadAll(const TXLSCellStore& store, int cols) {
  const int rows = kCells / cols;
  double sum = 0;
  TCellValue v;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (store.FindCell(c, r, v)) sum += v.number + v.stringIndex;
  return sum;
}

void Prepare(TSharedStringTable& sst) {
  for (int i = 0; i < 1000; ++i) sst.AppendString("商品名称" + std::to_string(i));
}

void BM_StoreAndRead(benchmark::State& state, TValues values) {
  const int cols = static_cast<int>(state.range(0));
  // The cells actually stored, after the row count is rounded down.
  const int cells = (kCells / cols) * cols;
  size_t memory = 0;
  for (auto _ : state) {
    TSharedStringTable sst;
    Prepare(sst);
    TXLSCellStore store(&sst);
    StoreAll(store, cols, values);
    benchmark::DoNotOptimize(ReadAll(store, cols));
    // Any rebuild means storing did not stay on the append path, so the run is reported as an
    // error rather than timed.
    if (store.RebuildCount() != 0) state.SkipWithError("a row was rebuilt on the append path");
    memory = store.MemoryBytes();
  }
  // The rate multiplies `cells*1e-9` by the iterations and divides by the seconds taken; inverting
  // that gives nanoseconds per cell.
  state.counters["ns_per_cell"] = benchmark::Counter(
      cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The memory figure comes from the last iteration's store.
  state.counters["bytes_per_cell"] = static_cast<double>(memory) / cells;
}

// Reading alone, to separate the two costs.
void BM_Read(benchmark::State& state, TValues values) {
  const int cols = static_cast<int>(state.range(0));
  TSharedStringTable sst;
  Prepare(sst);
  // The store is built once, before the timed loop, so only reading is measured.
  TXLSCellStore store(&sst);
  StoreAll(store, cols, values);
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(store, cols));
  state.counters["ns_per_cell"] = benchmark::Counter(
      (kCells / cols) * cols * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_StoreAndRead, small_integers, TValues::SmallIntegers)
    ->Arg(13)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StoreAndRead, doubles, TValues::Doubles)
    ->Arg(13)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StoreAndRead, string_indexes, TValues::StringIndexes)
    ->Arg(13)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, small_integers, TValues::SmallIntegers)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);

}  // namespace
