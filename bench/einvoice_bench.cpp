// The e-invoice batch workbook at scale: 10,000 detail lines (100 invoices of 100 lines) written
// into a replica of the platform's template whose hidden street sheet is about 5 MB of XML, as the
// platform's own is. Each step is timed on its own (reading and checking the template, mapping the
// plan, filling and packing the workbook) and the whole export from template file to written file;
// the counters say how many members kept their compressed bytes (copied without inflating) and how
// large the template's XML is.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "invoice/InvoicePlan.h"
#include "invoicefile/EInvoiceFill.h"
#include "invoicefile/EInvoiceRows.h"
#include "invoicefile/EInvoiceTemplate.h"
#include "tests/support/PlanSheet.h"
#include "tests/support/TempDir.h"
#include "tests/workbook/xlsx/ZipBuilder.h"
#include "workbook/Stream.h"
#include "workbook/xlsx/ZipArchive.h"

namespace {

using namespace vantrel;

constexpr int kInvoices = 100;
constexpr int kLinesPerInvoice = 100;
constexpr size_t kStreetSheetBytes = 5u << 20;

std::string ReplicaPath() {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/invoicefile/einvoice-replica.xlsx";
}

// The members of an archive in their order: name, uncompressed data and compressed data.
struct TMember {
  std::string name, data, raw;
};
std::vector<TMember> Members(const std::string& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  TXLSZipArchive archive;
  archive.OpenRead(stream);
  std::vector<TMember> out;
  for (int i = 0; i < archive.Count(); ++i) {
    TXLSZipFile& f = archive.File(i);
    TMember m;
    m.name = f.Name();
    m.raw = bytes.substr(static_cast<size_t>(f.Local().dataOffset), f.CompressedSize());
    auto member = archive.OpenFile(m.name);
    m.data.resize(static_cast<size_t>(member->Size()));
    m.data.resize(member->ReadFully(m.data.data(), m.data.size()));
    out.push_back(std::move(m));
  }
  return out;
}

// The replica with its street sheet (xzqhjdxz, the fifth) grown to about 5 MB of XML.
const std::string& BigTemplate() {
  static const std::string bytes = [] {
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension "
        "ref=\"A1\"/><sheetData>";
    for (int r = 1; sheet.size() < kStreetSheetBytes; ++r) {
      const std::string n = std::to_string(r);
      sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" +
               std::to_string(110000000000LL + r * 1000LL) + "</t></is></c><c r=\"B" + n +
               "\" t=\"inlineStr\"><is><t>&#19996;&#22478;&#21306;&#34903;&#36947;" + n +
               "</t></is></c><c r=\"C" + n +
               "\" t=\"inlineStr\"><is><t>&#21271;&#20140;&#24066;</t></is></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    vantrel::test::TZipBuilder zip;
    for (auto& m : Members(vantrel::test::ReadBytes(ReplicaPath())))
      zip.Add(m.name, m.name == "xl/worksheets/sheet5.xml" ? sheet : m.data);
    return zip.Build();
  }();
  return bytes;
}

size_t XmlBytes(const std::string& bytes) {
  size_t total = 0;
  for (const auto& m : Members(bytes)) total += m.data.size();
  return total;
}

TInvoicePlan Plan() {
  TInvoicePlan plan;
  plan.taxInclusive = true;
  int row = 2;
  for (int i = 0; i < kInvoices; ++i) {
    TPlanInvoice& invoice = plan.invoices.emplace_back();
    invoice.documentNumber = "20261213-" + std::to_string(i + 1);
    for (int k = 0; k < kLinesPerInvoice; ++k, ++row) {
      TPlanLine& line = invoice.lines.emplace_back();
      line.sheetRow = row;
      line.name = "商品名称" + std::to_string(row);
      line.model = "型号" + std::to_string(row % 97);
      line.unit = "件";
      line.quantity = std::to_string(row % 13 + 1);
      line.typedPrice = "12.5";
      line.rate = *ParseRate("0.13");
      line.rateText = "0.13";
      line.listAmount = (row % 13 + 1) * 1250;
      line.code = "1030112030000000000";
    }
  }
  return plan;
}

TInvoiceSheet Sheet() {
  TInvoiceSheet sheet;
  sheet.buyerName = "某某贸易有限公司";
  sheet.buyerTaxId = "91110000123456789X";
  sheet.buyerAddressPhone = "北京市海淀区中关村大街1号 010-62345678";
  sheet.buyerBankAccount = "工商银行中关村支行 0200004509020123456";
  return sheet;
}

void BM_ReadTemplate(benchmark::State& state) {
  const std::string& bytes = BigTemplate();
  for (auto _ : state) benchmark::DoNotOptimize(ReadEInvoiceTemplate(bytes));
  state.counters["template_xml_MB"] = static_cast<double>(XmlBytes(bytes)) / (1 << 20);
}
BENCHMARK(BM_ReadTemplate)->Unit(benchmark::kMillisecond);

void BM_MapPlan(benchmark::State& state) {
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(BigTemplate());
  const TInvoicePlan plan = Plan();
  const TInvoiceSheet sheet = Sheet();
  for (auto _ : state) {
    TCheckReport report;
    benchmark::DoNotOptimize(EInvoiceRowsOf(plan, sheet, tpl, report));
  }
}
BENCHMARK(BM_MapPlan)->Unit(benchmark::kMillisecond);

void BM_FillAndPack(benchmark::State& state) {
  const TEInvoiceTemplate tpl = ReadEInvoiceTemplate(BigTemplate());
  TCheckReport report;
  const TEInvoiceRows rows = EInvoiceRowsOf(Plan(), Sheet(), tpl, report);
  std::string filled;
  for (auto _ : state) {
    filled = FilledEInvoiceWorkbook(tpl, rows);
    benchmark::DoNotOptimize(filled);
  }
  // Members whose compressed bytes are the template's: copied without inflating.
  const auto before = Members(tpl.bytes);
  const auto after = Members(filled);
  int kept = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    kept += before[i].raw == after[i].raw;
  state.counters["members"] = static_cast<double>(after.size());
  state.counters["members_copied_raw"] = kept;
  state.counters["output_MB"] = static_cast<double>(filled.size()) / (1 << 20);
}
BENCHMARK(BM_FillAndPack)->Unit(benchmark::kMillisecond);

// The whole export after the plan: the template read from its file and checked, the plan mapped
// and checked, the workbook filled, packed and written through a temporary file.
void BM_WholeExport(benchmark::State& state) {
  vantrel::test::TTempDir dir;
  const std::string templatePath = dir.Write("template.xlsx", BigTemplate());
  const std::string out = dir.File("out.xlsx");
  const TInvoicePlan plan = Plan();
  const TInvoiceSheet sheet = Sheet();
  for (auto _ : state) {
    const TEInvoiceTemplate tpl = LoadEInvoiceTemplate(templatePath);
    TCheckReport report;
    const TEInvoiceRows rows = EInvoiceRowsOf(plan, sheet, tpl, report);
    WriteEInvoiceWorkbook(out, tpl, rows);
  }
  state.counters["lines"] = kInvoices * kLinesPerInvoice;
}
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond);

// From the invoice sheet on: the plan of 10,000 imported lines (100 lines an invoice), its
// e-invoice rows and checks, and the workbook written, as the button runs them after the dialogs.
void BM_ExportFromSheet(benchmark::State& state) {
  vantrel::test::TTempDir dir;
  const std::string templatePath = dir.Write("template.xlsx", BigTemplate());
  const std::string out = dir.File("out.xlsx");
  std::vector<vantrel::test::TPlanRow> list;
  for (int i = 0; i < kInvoices * kLinesPerInvoice; ++i)
    list.push_back({.name = "淀粉" + std::to_string(i),
                    .quantity = "10",
                    .price = "11.3",
                    .amount = 113,
                    .unit = "袋"});
  TInvoiceSheet sheet = vantrel::test::PlanSheet(list, -1, true);
  sheet.buyerName = "某某贸易有限公司";
  for (auto _ : state) {
    TInvoicePlan plan =
        BuildInvoicePlan(sheet, {kLinesPerInvoice, "B", TPlanTarget::EInvoiceWorkbook});
    const TEInvoiceTemplate tpl = LoadEInvoiceTemplate(templatePath);
    const TEInvoiceRows rows = EInvoiceRowsOf(plan, sheet, tpl, plan.report);
    if (plan.report.HasErrors()) state.SkipWithError(plan.report.Text().c_str());
    WriteEInvoiceWorkbook(out, tpl, rows);
  }
  state.counters["lines"] = kInvoices * kLinesPerInvoice;
}
BENCHMARK(BM_ExportFromSheet)->Unit(benchmark::kMillisecond);

}  // namespace
