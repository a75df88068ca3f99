// Reading a large .xls sales list (100,000 lines by 13 columns, BIFF8) with the binary reader,
// from the file on disk to the filled cell store. The workbook is named by VANTREL_XLS_BENCH_FILE
// (scripts/bench.sh makes it); without it the benchmark is skipped. Reports cells per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"
#include "workbook/Stream.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffWorkbook.h"

namespace {

using namespace vantrel;

void BM_ReadXls(benchmark::State& state) {
  const char* path = std::getenv("VANTREL_XLS_BENCH_FILE");
  if (!path) {
    state.SkipWithError("VANTREL_XLS_BENCH_FILE is not set");
    return;
  }
  int64_t cells = 0;
  for (auto _ : state) {
    TSharedStringTable strings;
    TWorksheetDataList sheets(&strings);
    TStyleSheet styles;
    TBiffWorkbook workbook(sheets, strings, styles);
    TFileStream file(path);
    workbook.Read(file);
    cells = 0;
    for (int i = 0; i < sheets.Count(); ++i) {
      const TXLSCellStore& store = sheets.WorksheetData(i).Cells();
      cells += int64_t{store.MaxRow() + 1} * (store.MaxCol() + 1);
    }
    benchmark::DoNotOptimize(cells);
  }
  state.SetItemsProcessed(state.iterations() * cells);
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
