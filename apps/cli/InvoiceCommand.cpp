// vantrel-cli invoice: the main window's import, optional code assignment and export, with the
// dialogs answered by the flags.

#include <cstdio>
#include <cstdlib>

#include "base/FileIO.h"
#include "base/Utf8.h"
#include "catalogue/CodeAssignment.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/ProgramPaths.h"
#include "invoicefile/InvoiceExport.h"
#include "salesimport/SalesListImport.h"
#include "salesimport/WorkbookReaders.h"

namespace vantrel::cli {
namespace {

struct THeaderFlag {
  const char* flag;
  std::string TInvoiceSheet::*field;
  int maxLength;
};

const THeaderFlag kHeaderFlags[] = {
    {"--buyer-name", &TInvoiceSheet::buyerName, fieldlen::kBuyerName},
    {"--buyer-taxid", &TInvoiceSheet::buyerTaxId, fieldlen::kBuyerTaxId},
    {"--buyer-address", &TInvoiceSheet::buyerAddressPhone, fieldlen::kBuyerAddressPhone},
    {"--buyer-bank", &TInvoiceSheet::buyerBankAccount, fieldlen::kBuyerBankAccount},
    {"--reviewer", &TInvoiceSheet::reviewer, fieldlen::kReviewer},
    {"--payee", &TInvoiceSheet::payee, fieldlen::kPayee},
    {"--code-version", &TInvoiceSheet::codeVersion, fieldlen::kCodeVersion},
};

int Usage(const char* message, const std::string& detail = {}) {
  std::fprintf(stderr, "vantrel-cli invoice: %s%s\n", message, detail.c_str());
  return kExitUsage;
}

int RunInvoice(const std::vector<std::string>& args) {
  TInvoiceSheet sheet;
  std::string workbook, out, catalogue;
  bool taxExclusive = false, assignCodes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") {
      if (!TakeValue(args, i, out)) return kExitUsage;
    } else if (a == "--tax-exclusive") {
      taxExclusive = true;
    } else if (a == "--assign-codes") {
      assignCodes = true;
    } else if (a == "--catalogue") {
      if (!TakeValue(args, i, catalogue)) return kExitUsage;
    } else if (a == "--limit-index") {
      std::string value;
      if (!TakeValue(args, i, value)) return kExitUsage;
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || n < -1 || n >= TInvoiceSheet::kLimitEntryCount)
        return Usage("--limit-index must be -1 to 4, not ", value);
      sheet.limitEntry = static_cast<int>(n);
    } else if (a.starts_with("-")) {
      const THeaderFlag* flag = nullptr;
      for (const auto& f : kHeaderFlags)
        if (a == f.flag) flag = &f;
      if (!flag) return Usage("unknown option ", a);
      std::string value;
      if (!TakeValue(args, i, value)) return kExitUsage;
      if (Utf8Length(value) > static_cast<size_t>(flag->maxLength))
        return Usage((std::string(flag->flag) + " takes at most " +
                      std::to_string(flag->maxLength) + " characters: ")
                         .c_str(),
                     value);
      sheet.*(flag->field) = value;
    } else if (workbook.empty()) {
      workbook = a;
    } else {
      return Usage("unexpected argument ", a);
    }
  }
  if (workbook.empty() || out.empty())
    return Usage("usage: vantrel-cli invoice WORKBOOK -o OUT.xml [options]");
  if (catalogue.empty()) catalogue = DefaultCataloguePath();

  TCliDialogs dialogs;
  dialogs.answers[TQuestion::AmountsIncludeTax] = !taxExclusive;
  dialogs.openPath = workbook;
  dialogs.savePath = out;
  TCatalogueDb db(catalogue);
  TWorkbookReaders readers;
  TSalesListImport import(sheet, dialogs, db, readers.Readers());
  if (import.ImportSalesList(ExtractFilePath(workbook)) != TImportResult::Completed)
    return kExitStopped;
  if (assignCodes) AssignCodes(db, sheet, dialogs);
  return ExportInvoiceFile(sheet, dialogs, ExtractFilePath(out)) ? kExitOk : kExitStopped;
}

const TCliCommandRegistrar registrar(
    {"invoice",
     "invoice WORKBOOK -o OUT.xml [--tax-exclusive] [--limit-index N]\n"
     "        [--buyer-name T] [--buyer-taxid T] [--buyer-address T] [--buyer-bank T]\n"
     "        [--reviewer T] [--payee T] [--code-version T] [--assign-codes] [--catalogue FILE]",
     RunInvoice});

}  // namespace
}  // namespace vantrel::cli
