// Where the time of an .xlsx read goes, on the 100,000-line sales list named by
// VANTREL_XLSX_BENCH_FILE (bench/xlsx/compare.sh makes it; without it the benchmarks are skipped):
// inflating the parts alone, inflating and scanning the XML without element objects, and the
// whole read into the cell store. Reports bytes or cells per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "workbook/XLSReader.h"
#include "workbook/xlsx/XmlReader.h"
#include "workbook/xlsx/ZipArchive.h"

namespace {

using namespace vantrel;

const char* BenchFile(benchmark::State& state) {
  const char* path = std::getenv("VANTREL_XLSX_BENCH_FILE");
  if (!path) state.SkipWithError("VANTREL_XLSX_BENCH_FILE is not set");
  return path;
}

void BM_InflateParts(benchmark::State& state) {
  const char* path = BenchFile(state);
  if (!path) return;
  std::vector<char> buffer(32768);
  int64_t bytes = 0;
  for (auto _ : state) {
    TFileStream file(path);
    TXLSZipArchive zip;
    zip.OpenRead(file);
    bytes = 0;
    for (int i = 0; i < zip.Count(); ++i) {
      auto member = zip.OpenFile(zip.File(i).Name());
      while (const size_t n = member->Read(buffer.data(), buffer.size()))
        bytes += static_cast<int64_t>(n);
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

class TCountingScanner final : public TXmlScanner {
 public:
  int64_t elements = 0;

 protected:
  void ElementStart() override { ++elements; }
};

void BM_InflateAndScan(benchmark::State& state) {
  const char* path = BenchFile(state);
  if (!path) return;
  int64_t elements = 0;
  for (auto _ : state) {
    TFileStream file(path);
    TXLSZipArchive zip;
    zip.OpenRead(file);
    TCountingScanner scanner;
    for (int i = 0; i < zip.Count(); ++i) {
      const std::string& name = zip.File(i).Name();
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
      auto member = zip.OpenFile(name);
      scanner.Parse(*member);
    }
    elements = scanner.elements;
  }
  state.SetItemsProcessed(state.iterations() * elements);
}

void BM_ReadXlsx(benchmark::State& state) {
  const char* path = BenchFile(state);
  if (!path) return;
  int64_t cells = 0;
  for (auto _ : state) {
    TXLSReader reader;
    reader.SetFilename(path);
    reader.Read();
    const TXLSWorksheet& sheet = reader.Sheets(0);
    cells = int64_t{sheet.LastRow() + 1} * (sheet.LastCol() + 1);
  }
  state.SetItemsProcessed(state.iterations() * cells);
}

BENCHMARK(BM_InflateParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

}  // namespace
