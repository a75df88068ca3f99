// The invoice plan at scale: 10,000 sales-list lines (a tenth of them with a discount line, some
// over the limit, a spread of rates and codes) planned under the 十万 limit into about a hundred
// invoices, checked, and written as the Kp invoice file into memory. Plan and check, and the
// writing, are timed apart and together.

#include <benchmark/benchmark.h>

#include <string>

#include "base/FileIO.h"
#include "base/NumberText.h"
#include "invoice/InvoicePlan.h"
#include "invoicefile/InvoiceExport.h"

namespace {

using namespace vantrel;

constexpr int kLines = 10000;

struct TCountingSink : TFileSink {
  size_t bytes = 0;
  void Write(std::string_view piece) override { bytes += piece.size(); }
};

TInvoiceSheet LargeSheet(bool taxInclusive) {
  struct TGoods {
    const char* code;
    const char* rate;
  };
  const TGoods goods[] = {{"1030112030000000000", "0.13"},
                          {"1010101010000000000", "0.09"},
                          {"3040201010000000000", "0.06"}};
  TInvoiceSheet sheet;
  sheet.TaxInclusive = taxInclusive;
  sheet.limitEntry = 2;  // 十万
  sheet.importEndedNormally = true;
  sheet.buyerName = "北京某某贸易有限公司";
  sheet.buyerTaxId = "91110108MA01ABCDE1";
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(kLines);
  for (int r = 0; r < kLines; ++r) {
    const bool discount = r % 10 == 1;
    const int item = discount ? r - 1 : r;
    const TGoods& g = goods[item % 3];
    t.SetInteger(r, lcNumber, r + 1);
    t.SetText(r, lcName, "商品" + std::to_string(item));
    t.SetText(r, lcModel, "规格" + std::to_string(item % 50));
    t.SetText(r, lcUnit, "件");
    const int quantity = 1 + item % 40;
    const double price = 1.23 + item % 97;
    if (discount) {
      t.SetNumber(r, lcAmount, -RoundDecimal(quantity * price * 0.05, 2));
    } else {
      t.SetText(r, lcQuantity, std::to_string(quantity));
      t.SetText(r, lcPrice, FloatToText(price));
      // Every 500th line is far over the limit and gets split.
      t.SetNumber(r, lcAmount, RoundDecimal(quantity * price * (r % 500 == 0 ? 300 : 1), 2));
      if (r % 500 == 0) t.SetText(r, lcQuantity, std::to_string(quantity * 300));
    }
    t.SetText(r, lcRate, g.rate);
    t.SetText(r, lcCode, g.code);
  }
  return sheet;
}

void PlanAndCheck(benchmark::State& state) {
  const TInvoiceSheet sheet = LargeSheet(state.range(0) != 0);
  size_t invoices = 0;
  for (auto _ : state) {
    const TInvoicePlan plan = BuildInvoicePlan(sheet, {0, "BENCH"});
    invoices = plan.invoices.size();
    benchmark::DoNotOptimize(plan.invoices.data());
  }
  state.counters["invoices"] = static_cast<double>(invoices);
}
BENCHMARK(PlanAndCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WriteKpFile(benchmark::State& state) {
  const TInvoiceSheet sheet = LargeSheet(true);
  const TInvoicePlan plan = BuildInvoicePlan(sheet, {0, "BENCH"});
  size_t bytes = 0;
  for (auto _ : state) {
    TCountingSink sink;
    WritePlanInvoiceFile(plan, sheet, sink);
    bytes = sink.bytes;
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(WriteKpFile)->Unit(benchmark::kMillisecond);

// The whole road the export button takes after the save dialog.
void PlanCheckAndWrite(benchmark::State& state) {
  const TInvoiceSheet sheet = LargeSheet(true);
  for (auto _ : state) {
    const TInvoicePlan plan = BuildInvoicePlan(sheet, {0, "BENCH"});
    TCountingSink sink;
    WritePlanInvoiceFile(plan, sheet, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(PlanCheckAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
