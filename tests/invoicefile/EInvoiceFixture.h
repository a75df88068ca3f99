#pragma once
// Helpers of the e-invoice workbook tests: the replica template (made by
// tools/einvoice-template/make_replica.py and kept under fixtures/), its members taken apart and
// put together again for variants, plans built by hand, and filled workbooks read back with the
// program's own reader.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "invoice/InvoicePlan.h"
#include "support/TempDir.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/ZipArchive.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel::test {

inline std::string ReplicaPath(const std::string& name = "einvoice-replica.xlsx") {
  return std::string(VANTREL_FIXTURES) + "/invoicefile/" + name;
}

inline std::string ReplicaBytes(const std::string& name = "einvoice-replica.xlsx") {
  return ReadBytes(ReplicaPath(name));
}

// The members of an archive in their order, uncompressed.
inline std::vector<std::pair<std::string, std::string>> Members(const std::string& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  TXLSZipArchive archive;
  archive.OpenRead(stream);
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.File(i).Name();
    auto member = archive.OpenFile(name);
    std::string data(static_cast<size_t>(member->Size()), '\0');
    data.resize(member->ReadFully(data.data(), data.size()));
    out.emplace_back(name, std::move(data));
  }
  return out;
}

// The compressed bytes of each member as the archive holds them, by name.
inline std::map<std::string, std::string> RawMembers(const std::string& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  TXLSZipArchive archive;
  archive.OpenRead(stream);
  std::map<std::string, std::string> out;
  for (int i = 0; i < archive.Count(); ++i) {
    const TXLSZipFile& f = archive.File(i);
    out[f.Name()] = bytes.substr(static_cast<size_t>(f.Local().dataOffset), f.CompressedSize());
  }
  return out;
}

// The replica with one member's text changed by `edit` (members in their order, deflated).
template <class TEdit>
std::string EditedReplica(const std::string& member, TEdit edit,
                          const std::string& name = "einvoice-replica.xlsx") {
  TZipBuilder zip;
  for (auto& [n, data] : Members(ReplicaBytes(name))) {
    if (n == member) edit(data);
    zip.Add(n, data);
  }
  return zip.Build();
}

inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
}

// A goods line of a plan; amounts in cents, in the list's own terms.
inline TPlanLine GoodsLine(int sheetRow, const std::string& name, int64_t listAmount,
                           const std::string& rate = "0.13") {
  TPlanLine line;
  line.sheetRow = sheetRow;
  line.name = name;
  line.model = "规格" + std::to_string(sheetRow);
  line.unit = "个";
  line.quantity = "2";
  line.typedPrice = "5.5";
  line.rateText = rate;
  line.rate = *ParseRate(rate);
  line.listAmount = line.amount = listAmount;
  line.code = "1090409000000000000";
  return line;
}

inline TPlanLine DiscountLine(int sheetRow, const std::string& name, int64_t listAmount) {
  TPlanLine line = GoodsLine(sheetRow, name, listAmount);
  line.discount = true;
  line.quantity.clear();
  line.typedPrice.clear();
  return line;
}

// Cells of a worksheet by (row, column), both from 0, text as the reader gives it.
using TCellMap = std::map<std::pair<int, int>, std::string>;

inline TCellMap SheetCells(const TXLSWorksheet& sheet) {
  TCellMap cells;
  for (int r = 0; r <= sheet.LastRow(); ++r)
    for (int c = 0; c <= sheet.LastCol(); ++c)
      if (std::string text = sheet.AsString(c, r); !text.empty()) cells[{r, c}] = std::move(text);
  return cells;
}

// Every worksheet of a workbook in memory by name.
inline std::map<std::string, TCellMap> WorkbookCells(const std::string& bytes) {
  TXLSReader reader;
  TMemoryStream stream(bytes.data(), bytes.size());
  reader.ReadStream(stream);
  std::map<std::string, TCellMap> out;
  for (int i = 0; i < reader.SheetCount(); ++i)
    out[reader.Sheets(i).Name()] = SheetCells(reader.Sheets(i));
  return out;
}

}  // namespace vantrel::test
