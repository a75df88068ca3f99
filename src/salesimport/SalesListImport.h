#pragma once
// 导入销货清单: reads a sales-list workbook into the invoice sheet's lines, with the tax of every
// line, the classification name of every code and the three totals, and reports the totals and a
// possible excess over the invoice limit.

#include <optional>
#include <string>
#include <unordered_map>

#include "catalogue/CatalogueDb.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"
#include "salesimport/SalesListSheet.h"

namespace vantrel {

// How an import ended.
enum class TImportResult {
  Cancelled,       // the open dialog was cancelled: nothing changed
  EarlyWarning,    // fewer than two rows or six columns: the earlier lines are still there
  RowError,        // a row failed; it is the last line, the summary was shown
  FallbackFailed,  // neither the reader nor the fallback could read the file (error box shown)
  Completed,       // every row read, summary shown
};

struct TSalesListReaders {
  TSalesListOpener component;  // the workbook reader
  TSalesListOpener fallback;   // reading by another program; empty when there is none
};

class TSalesListImport {
 public:
  TSalesListImport(TInvoiceSheet& sheet, TUserDialogs& dialogs, TCatalogueDb& catalogue,
                   TSalesListReaders readers);

  // The button: asks for the workbook (the dialog opens in readFolder unless the last workbook
  // still exists) and imports it.
  TImportResult ImportSalesList(const std::string& readFolder);

  // The running totals of the last import, extended precision.
  long double TotalInclusive() const { return totalInclusive_; }
  long double TotalExclusive() const { return totalExclusive_; }
  long double TotalTax() const { return totalTax_; }

 private:
  struct TReadRules;
  enum class TRowsEnd { AllRead, Error, EmptyName };

  TImportResult ReadSheet(const TSalesListSheet& source, const TReadRules& rules);
  TRowsEnd ReadRows(const TSalesListSheet& source, int rows, int cols, const TReadRules& rules);
  int RowsWithData(const TSalesListSheet& source, int from, int rows, int cols,
                   const TReadRules& rules);
  void LookupCodeName(int line);
  void FinishLines();
  void ShowSummary();
  void ResetTotals();

  TInvoiceSheet& sheet_;
  TUserDialogs& dialogs_;
  TCatalogueDb& catalogue_;
  TSalesListReaders readers_;
  double limit_ = 0;
  long double totalInclusive_ = 0, totalExclusive_ = 0, totalTax_ = 0;
  std::string errorText_;
  // The classification names this import looked up, by trimmed code (none for a code the table
  // does not hold): a sales list repeats its codes, and one query per line was most of a long
  // list's import time.
  std::unordered_map<std::string, std::optional<std::string>> codeNames_;
};

}  // namespace vantrel
