// The invoice road at scale: importing a 10,000-line sales list (the line loop with its code-name
// lookups in the catalogue), exporting it as an invoice file, and loading and saving a
// 20,000-record custom-goods file (parsing, staging, saving twice). Each step is timed on its own
// so the time splits into reading, database and XML.

#include <benchmark/benchmark.h>

#include <filesystem>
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

constexpr int kLines = 10000;
constexpr int kGoods = 20000;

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

// A sales list of kLines lines in the reader's worksheet, every line with a code.
struct TSalesList {
  TSharedStringTable strings;
  TWorksheetData sheet{0, 1, &strings};
  TSalesList() {
    const char* head[] = {"商品名称", "规格型号", "计量单位",     "数量",      "单价",
                          "金额",     "税率",     "税收分类编码", "企业自编码"};
    for (int c = 0; c < 9; ++c) sheet.Cells().StoreString(c, 0, head[c], 0);
    const char* codes[] = {"1080207050000000000", "1090409000000000000", "3040304010000000000"};
    for (int r = 1; r <= kLines; ++r) {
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

void BM_ImportLines(benchmark::State& state) {
  TSalesList list;
  TCatalogueDb db(Catalogue());
  TInvoiceSheet sheet;
  for (auto _ : state) {
    TScriptedDialogs dialogs;
    dialogs.fileAnswers.push_back(std::string("/tmp/sales.xlsx"));
    dialogs.confirmAnswers.push_back(true);
    TSalesListReaders readers;
    readers.component = [&](const std::string&) {
      return std::make_unique<TWorksheetSheet>(list.sheet);
    };
    TSalesListImport import(sheet, dialogs, db, readers);
    if (import.ImportSalesList("/tmp/") != TImportResult::Completed) state.SkipWithError("import");
  }
  state.counters["lines"] = sheet.LineTable.RowCount();
}
BENCHMARK(BM_ImportLines)->Unit(benchmark::kMillisecond);

void BM_ExportLines(benchmark::State& state) {
  TSalesList list;
  TCatalogueDb db(Catalogue());
  TInvoiceSheet sheet;
  TScriptedDialogs dialogs;
  dialogs.fileAnswers.push_back(std::string("/tmp/sales.xlsx"));
  dialogs.confirmAnswers.push_back(true);
  TSalesListReaders readers;
  readers.component = [&](const std::string&) {
    return std::make_unique<TWorksheetSheet>(list.sheet);
  };
  TSalesListImport(sheet, dialogs, db, readers).ImportSalesList("/tmp/");
  const std::string out = TempFolder() + "/invoice.xml";
  for (auto _ : state) {
    dialogs.fileAnswers.push_back(out);
    if (!ExportInvoiceFile(sheet, dialogs, "/tmp/")) state.SkipWithError("export");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
}
BENCHMARK(BM_ExportLines)->Unit(benchmark::kMillisecond);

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
