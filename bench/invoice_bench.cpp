// The invoice road at scale: importing a sales list of 10,000, 100,000 and a million lines (the
// line loop with its code-name lookups in the catalogue), exporting it as an invoice file, and
// loading and saving a 20,000-record custom-goods file (parsing, staging, saving twice). Each step
// is timed on its own so the time splits into reading, database and XML; the line counts show
// whether the import and the export grow linearly, and the counters give the peak memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/TextCodec.h"
#include "catalogue/CatalogueDb.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CustomGoodsFile.h"
#include "catalogue/CustomGoodsImport.h"
#include "invoice/ScriptedDialogs.h"
#include "invoicefile/InvoiceExport.h"
#include "salesimport/SalesListImport.h"
#include "salesimport/WorksheetSheet.h"
#include "workbook/SharedStrings.h"

namespace {

using namespace vantrel;

constexpr int kGoods = 20000;

// A memory figure of the process from /proc/self/status ("VmHWM:" the peak since the last reset,
// "VmRSS:" the resident memory now), in MiB.
double MemoryMiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
double PeakMiB() {
  return MemoryMiB("VmHWM:");
}

// Starts a new measurement of the peak.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string TempFolder() {
  static const std::string folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

std::string Catalogue() {
  static const std::string path = [] {
    const std::string p = TempFolder() + "/data.dll";
    std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", p,
                               std::filesystem::copy_options::overwrite_existing);
    return p;
  }();
  return path;
}

// A sales list of `lines` lines in the reader's worksheet, every line with a code.
struct TSalesList {
  TSharedStringTable strings;
  TWorksheetData sheet{0, 1, &strings};
  explicit TSalesList(int lines) {
    const char* head[] = {"商品名称", "规格型号", "计量单位",     "数量",      "单价",
                          "金额",     "税率",     "税收分类编码", "企业自编码"};
    for (int c = 0; c < 9; ++c) sheet.Cells().StoreString(c, 0, head[c], 0);
    const char* codes[] = {"1080207050000000000", "1090409000000000000", "3040304010000000000"};
    for (int r = 1; r <= lines; ++r) {
      auto& cells = sheet.Cells();
      cells.StoreString(0, r, "商品" + std::to_string(r), 0);
      cells.StoreString(1, r, "规格" + std::to_string(r % 17), 0);
      cells.StoreString(2, r, "件", 0);
      cells.StoreNumber(3, r, r % 50 + 1, 0);
      cells.StoreNumber(4, r, 11.3, 0);
      cells.StoreNumber(5, r, 11.3 * (r % 50 + 1), 0);
      cells.StoreNumber(6, r, 0.13, 0);
      cells.StoreString(7, r, codes[r % 3], 0);
      cells.StoreString(8, r, std::string("P").append(std::to_string(r)), 0);
    }
  }
};

TSalesListReaders Readers(const TSalesList& list) {
  TSalesListReaders readers;
  readers.component = [&list](const std::string&) {
    return std::make_unique<TWorksheetSheet>(list.sheet);
  };
  return readers;
}

// The import of state.range(0) lines; "peak MiB" is the peak while importing, the sales list
// in the reader's worksheet included, and "lines MiB" what the imported line table holds.
void BM_ImportLines(benchmark::State& state) {
  const TSalesList list(static_cast<int>(state.range(0)));
  TCatalogueDb db(Catalogue());
  double peak = 0, lines = 0;
  for (auto _ : state) {
    TInvoiceSheet sheet;
    TScriptedDialogs dialogs;
    dialogs.fileAnswers.push_back(std::string("/tmp/sales.xlsx"));
    dialogs.confirmAnswers.push_back(true);
    ResetPeak();
    const double before = MemoryMiB("VmRSS:");
    TSalesListImport import(sheet, dialogs, db, Readers(list));
    if (import.ImportSalesList("/tmp/") != TImportResult::Completed) state.SkipWithError("import");
    peak = std::max(peak, PeakMiB());
    lines = std::max(lines, MemoryMiB("VmRSS:") - before);
  }
  state.counters["peak MiB"] = peak;
  state.counters["lines MiB"] = lines;
}
BENCHMARK(BM_ImportLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The export of an imported list of state.range(0) lines; "export MiB" is how far the peak rose
// above what the imported sheet already held.
void BM_ExportLines(benchmark::State& state) {
  TInvoiceSheet sheet;
  TCatalogueDb db(Catalogue());
  {
    const TSalesList list(static_cast<int>(state.range(0)));
    TScriptedDialogs dialogs;
    dialogs.fileAnswers.push_back(std::string("/tmp/sales.xlsx"));
    dialogs.confirmAnswers.push_back(true);
    TSalesListImport(sheet, dialogs, db, Readers(list)).ImportSalesList("/tmp/");
  }
  const std::string out = TempFolder() + "/invoice.xml";
  TScriptedDialogs dialogs;
  double growth = 0;
  for (auto _ : state) {
    dialogs.fileAnswers.push_back(out);
    ResetPeak();
    const double before = PeakMiB();
    if (!ExportInvoiceFile(sheet, dialogs, "/tmp/")) state.SkipWithError("export");
    growth = std::max(growth, PeakMiB() - before);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  state.counters["export MiB"] = growth;
}
BENCHMARK(BM_ExportLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

std::string GoodsFile() {
  static const std::string path = [] {
    std::string text = "{商品编码}\"~~\"\r\n// 说明\r\n// 列名\r\n";
    for (int i = 1; i <= kGoods; ++i)
      text +=
          std::to_string(100000 + i) + "~~自定义商品" + std::to_string(i) +
          "~~ZDY~~~~0.13~~型号~~件~~12.5~~N~~N~~N~~1090409000000000000~~N~~电线电缆~~~~~~32.0\r\n";
    const std::string p = TempFolder() + "/goods.txt";
    FILE* f = std::fopen(p.c_str(), "wb");
    const std::string gbk = Utf8ToGbk(text).bytes;
    std::fwrite(gbk.data(), 1, gbk.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_CustomGoodsParse(benchmark::State& state) {
  const std::string path = GoodsFile();
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes(std::filesystem::file_size(path), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("read");
    std::fclose(f);
    auto file = ParseCustomGoods(GbkToUtf8(bytes));
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_CustomGoodsParse)->Unit(benchmark::kMillisecond);

void BM_CustomGoodsLoad(benchmark::State& state) {
  const std::string path = GoodsFile();
  for (auto _ : state) {
    TScriptedDialogs dialogs;
    TCustomGoodsImport goods(Catalogue(), dialogs);
    if (!goods.LoadCustomGoods(path) || goods.StagingError()) state.SkipWithError("load");
  }
}
BENCHMARK(BM_CustomGoodsLoad)->Unit(benchmark::kMillisecond);

void BM_CustomGoodsSaveTwice(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TScriptedDialogs dialogs;
    TCustomGoodsImport goods(Catalogue(), dialogs);
    TCatalogueDb& db = goods.Connection();  // the goods are staged on this connection only
    db.Execute("delete from qyspbm");
    goods.LoadCustomGoods(GoodsFile());
    state.ResumeTiming();
    SaveStagedGoods(db, true);
    SaveStagedGoods(db, true);
  }
}
BENCHMARK(BM_CustomGoodsSaveTwice)->Unit(benchmark::kMillisecond);

}  // namespace
