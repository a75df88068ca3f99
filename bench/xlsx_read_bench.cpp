// Where the time of an .xlsx read goes, on the 100,000-line sales list named by
// VANTREL_XLSX_BENCH_FILE (bench/compare.py makes it; without it the benchmarks are skipped):
// inflating the parts alone (zlib and ISA-L), inflating and scanning the XML without element
// objects, and the whole read into the cell store, with sheets inflated on the reading thread and
// in the background. Reports bytes or cells per second. BM_ScanMember needs no file: it scans one
// generated sheet part of a given size both ways, which is how the size from which sheets inflate
// in the background was chosen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/workbook/xlsx/ZipBuilder.h"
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

// A one-member archive holding `size` bytes of rows, deflated.
std::string RowsArchive(size_t size) {
  std::string rows;
  for (int r = 1; rows.size() < size; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
            std::to_string(r * 7919 % 100003) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
            std::to_string(r % 977) + ".25</v></c></row>";
  return test::TZipBuilder().Add("sheet.xml", rows).Build();
}

// Scans one sheet part of range(0) bytes, inflated in the background when range(1) is 1.
void BM_ScanMember(benchmark::State& state) {
  const std::string archive = RowsArchive(static_cast<size_t>(state.range(0)));
  SetBackgroundInflateThreshold(state.range(1) ? 0 : kNoBackgroundInflate);
  for (auto _ : state) {
    TMemoryStream stream(archive.data(), archive.size());
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    TCountingScanner scanner;
    auto member = zip.OpenFile("sheet.xml", true);
    scanner.Parse(*member);
    benchmark::DoNotOptimize(scanner.elements);
  }
  SetBackgroundInflateThreshold(kDefaultBackgroundInflateThreshold);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The whole read, sheets inflated in the background when range(0) is 1.
void BM_ReadXlsx(benchmark::State& state) {
  const char* path = BenchFile(state);
  if (!path) return;
  SetBackgroundInflateThreshold(state.range(0) ? 0 : kNoBackgroundInflate);
  int64_t cells = 0;
  for (auto _ : state) {
    TXLSReader reader;
    reader.SetFilename(path);
    reader.Read();
    const TXLSWorksheet& sheet = reader.Sheets(0);
    cells = int64_t{sheet.LastRow() + 1} * (sheet.LastCol() + 1);
  }
  SetBackgroundInflateThreshold(kDefaultBackgroundInflateThreshold);
  state.SetItemsProcessed(state.iterations() * cells);
}

BENCHMARK_CAPTURE(BM_InflateParts, zlib, TInflateEngine::ZLib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InflateParts, isal, TInflateEngine::IsaL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanMember)
    ->ArgsProduct({{256 << 10, 1 << 20, 4 << 20, 8 << 20, 16 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
