// Where the time of an .xlsx read goes, on the 100,000-line sales list named by
// VANTREL_XLSX_BENCH_FILE (bench/compare.py makes it; without it the benchmarks are skipped):
// inflating the parts alone (zlib and ISA-L), inflating and scanning the XML without element
// objects, and the whole read into the cell store. Reports bytes or cells per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "workbook/XLSReader.h"
#include "workbook/xlsx/XmlReader.h"
#include "workbook/xlsx/ZipArchive.h"
#include "workbook/xlsx/ZipInflater.h"

namespace {

using namespace vantrel;

const char* BenchFile(benchmark::State& state) {
  const char* path = std::getenv("VANTREL_XLSX_BENCH_FILE");
  if (!path) state.SkipWithError("VANTREL_XLSX_BENCH_FILE is not set");
  return path;
}

// Every deflated part inflated by one engine (ISA-L is skipped in a build without it).
void BM_InflateParts(benchmark::State& state, TInflateEngine engine) {
  const char* path = BenchFile(state);
  if (!path) return;
  if (engine == TInflateEngine::IsaL && !IsaLAvailable()) {
    state.SkipWithError("built without ISA-L");
    return;
  }
  std::vector<char> buffer(32768);
  int64_t bytes = 0;
  for (auto _ : state) {
    TFileStream file(path);
    TXLSZipArchive zip;
    zip.OpenRead(file);
    bytes = 0;
    for (int i = 0; i < zip.Count(); ++i) {
      const TXLSZipFile& part = zip.File(i);
      if (part.Method() != 8) continue;
      TZipInflater inflater(file, part.Local().dataOffset, part.CompressedSize(), engine);
      while (const size_t n = inflater.Read(buffer.data(), buffer.size()))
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

BENCHMARK_CAPTURE(BM_InflateParts, zlib, TInflateEngine::ZLib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InflateParts, isal, TInflateEngine::IsaL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

}  // namespace
