// vantrel-cli invoice: the main window's import, optional code assignment and export, with the
// dialogs answered by the flags.

#include "base/FileIO.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "cli/InvoiceFlags.h"
#include "invoice/InvoiceSheet.h"
#include "invoicefile/InvoiceExport.h"

namespace vantrel::cli {
namespace {

int RunInvoice(const std::vector<std::string>& args) {
  TInvoiceSheet sheet;
  TInvoiceFlags flags;
  TInvoiceArgs read;
  if (const int exit = ReadInvoiceArgs("invoice", args, sheet, flags, read); exit != kExitOk)
    return exit;
  const std::string& workbook = read.workbook;
  const std::string& out = read.out;
  if (workbook.empty() || out.empty())
    return UsageError("invoice", "usage: vantrel-cli invoice WORKBOOK -o OUT.xml [options]");
  // Without the rules the file is the sheet's single invoice: a cap or a prefix would do nothing.
  if (!sheet.splitByRules && (sheet.maxLinesPerInvoice != 0 || !sheet.documentPrefix.empty()))
    return UsageError("invoice", "--max-lines and --document-prefix need --split");
  // The invoice file replaces what stands at OUT.xml: never the sales list or the catalogue.
  if (const int exit = CheckInvoiceOutput("invoice", read, flags); exit != kExitOk) return exit;

  TCliDialogs dialogs;
  dialogs.savePath = out;
  if (!ImportForInvoicing(workbook, sheet, flags, dialogs)) return kExitStopped;
  return ExportInvoiceFile(sheet, dialogs, ExtractFilePath(out)) ? kExitOk : kExitStopped;
}

const char* const kInvoiceHelpIntro =
    "Imports the sales list WORKBOOK (.xlsx or .xls) as the window does and writes the invoice\n"
    "file OUT.xml. Every message box is printed as \"[KIND] TEXT\"; questions are answered by\n"
    "the flags. Exit 0 when OUT.xml was written, 1 when a message stopped the work, 2 for a\n"
    "usage error.\n"
    "\n"
    "  -o, --output OUT.xml  the invoice file to write (never the workbook or the catalogue)\n"
    "  --split               invoice by the rules: split the list under the limit and the line\n"
    "                        cap, exact cents, everything checked first (errors stop the run)\n"
    "  --max-lines N         with --split: most lines per invoice (0, the default: no cap)\n"
    "  --document-prefix P   with --split: prefix of the document numbers (default: date, time)\n";

const TCliCommandRegistrar registrar(
    {"invoice",
     "invoice WORKBOOK -o OUT.xml [--tax-exclusive] [--limit-index N]\n"
     "        [--buyer-name T] [--buyer-taxid T] [--buyer-address T] [--buyer-bank T]\n"
     "        [--reviewer T] [--payee T] [--code-version T] [--assign-codes] [--catalogue FILE]\n"
     "        [--split [--max-lines N] [--document-prefix P]]",
     RunInvoice, std::string(kInvoiceHelpIntro) + kInvoiceFlagsHelp});

}  // namespace
}  // namespace vantrel::cli
