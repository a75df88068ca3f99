// vantrel-cli invoice: the main window's import, optional code assignment and export, with the
// dialogs answered by the flags.

#include <cstdio>
#include <cstdlib>

#include "base/FileIO.h"
#include "base/Utf8.h"
#include "catalogue/CodeAssignment.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "cli/SameFile.h"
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
  // The invoice file replaces what stands at OUT.xml: never the sales list or the catalogue.
  if (SameFile(out, workbook))
    return Usage("the output file is the sales-list workbook itself: ", out);
  if (SameFile(out, catalogue)) return Usage("the output file is the catalogue itself: ", out);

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

const char* const kInvoiceHelp =
    "Imports the sales list WORKBOOK (.xlsx or .xls) as the window does and writes the invoice\n"
    "file OUT.xml. Every message box is printed as \"[KIND] TEXT\"; questions are answered by\n"
    "the flags. Exit 0 when OUT.xml was written, 1 when a message stopped the work, 2 for a\n"
    "usage error.\n"
    "\n"
    "  -o, --output OUT.xml  the invoice file to write (never the workbook or the catalogue)\n"
    "  --tax-exclusive       the amounts exclude tax (default: they include it)\n"
    "  --limit-index N       invoice limit: 0 一千, 1 一万, 2 十万 (default), 3 百万, 4 千万, -1 "
    "none\n"
    "  --buyer-name T        buyer's name\n"
    "  --buyer-taxid T       buyer's tax number\n"
    "  --buyer-address T     buyer's address and telephone\n"
    "  --buyer-bank T        buyer's bank and account\n"
    "  --reviewer T          reviewer\n"
    "  --payee T             payee\n"
    "  --code-version T      goods-code version (default 29.0)\n"
    "  --assign-codes        give lines without a code the code of the same goods name in the\n"
    "                        catalogue\n"
    "  --catalogue FILE      the catalogue (default: the data.dll the window uses)\n";

const TCliCommandRegistrar registrar(
    {"invoice",
     "invoice WORKBOOK -o OUT.xml [--tax-exclusive] [--limit-index N]\n"
     "        [--buyer-name T] [--buyer-taxid T] [--buyer-address T] [--buyer-bank T]\n"
     "        [--reviewer T] [--payee T] [--code-version T] [--assign-codes] [--catalogue FILE]",
     RunInvoice, kInvoiceHelp});

}  // namespace
}  // namespace vantrel::cli
