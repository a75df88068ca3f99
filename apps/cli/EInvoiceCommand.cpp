// vantrel-cli einvoice: the sales list imported as the window does, planned, and written into the
// e-invoice platform's batch import template, with the dialogs answered by the flags.

#include "base/FileIO.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "cli/InvoiceFlags.h"
#include "cli/SameFile.h"
#include "invoice/InvoiceSheet.h"
#include "invoicefile/EInvoiceExport.h"

namespace vantrel::cli {
namespace {

constexpr const char* kCommand = "einvoice";

int RunEInvoice(const std::vector<std::string>& args) {
  TInvoiceSheet sheet;
  TInvoiceFlags flags;
  TInvoiceArgs read;
  // Handles the two flags that only einvoice knows; NotMine hands any other argument on to the
  // shared TakeInvoiceFlag.
  const auto own = [&sheet](const std::vector<std::string>& a, size_t& i) {
    if (a[i] == "--template")
      return TakeValue(a, i, sheet.einvoiceTemplatePath) ? TFlagResult::Taken : TFlagResult::Usage;
    if (a[i] != "--invoice-type") return TFlagResult::NotMine;
    std::string invoiceType;
    if (!TakeValue(a, i, invoiceType)) return TFlagResult::Usage;
    if (invoiceType != "special" && invoiceType != "ordinary") {
      UsageError(kCommand, "--invoice-type must be special or ordinary, not ", invoiceType);
      return TFlagResult::Usage;
    }
    // Any other word was refused above, so "ordinary" is the only value that leaves specialInvoice
    // false.
    sheet.specialInvoice = invoiceType == "special";
    return TFlagResult::Taken;
  };
  // For each argument, ReadInvoiceArgs tries -o/--output first, then this lambda, then the shared
  // flags; a leftover non-flag argument becomes the workbook.
  if (const int exit = ReadInvoiceArgs(kCommand, args, sheet, flags, read, own); exit != kExitOk)
    return exit;
  const std::string& workbook = read.workbook;
  const std::string& out = read.out;
  // The template has no default, so leaving it out is a usage error, just like a missing workbook
  // or output.
  if (workbook.empty() || out.empty() || sheet.einvoiceTemplatePath.empty())
    return UsageError(kCommand,
                      "usage: vantrel-cli einvoice WORKBOOK -o OUT.xlsx --template FILE [options]");
  // The workbook replaces what stands at OUT.xlsx: never an input of the run.
  if (const int exit = CheckInvoiceOutput(kCommand, read, flags); exit != kExitOk) return exit;
  // This check comes after CheckInvoiceOutput, which has already refused the workbook and the
  // catalogue as the output; writing OUT.xlsx must not replace the template it is built from.
  if (SameFile(out, sheet.einvoiceTemplatePath))
    return UsageError(kCommand, "the output file is the template itself: ", out);
  // The template is given, never asked for: a missing one is an error of its own.
  if (!FileExists(sheet.einvoiceTemplatePath))
    return UsageError(kCommand, "the template does not exist: ", sheet.einvoiceTemplatePath);

  // savePath answers the export's save dialog with OUT.xlsx; ImportForInvoicing sets openPath to
  // the workbook for the import's open dialog.
  TCliDialogs dialogs;
  dialogs.savePath = out;
  if (!ImportForInvoicing(workbook, sheet, flags, dialogs)) return kExitStopped;
  // Cleared after the import, so an open-file dialog during the export gets no path rather than
  // the sales list.
  dialogs.openPath.reset();
  // Exit 0 or 1 depends only on whether the export reports success; import failures have already
  // returned 1.
  return ExportEInvoiceWorkbook(sheet, dialogs, ExtractFilePath(out)) ? kExitOk : kExitStopped;
}

// The registrar appends the shared kInvoiceFlagsHelp to this intro, so the two texts together make
// the command's full help.
const char* const kEInvoiceHelpIntro =
    "Imports the sales list WORKBOOK (.xlsx or .xls) as the window does, plans its invoices and\n"
    "writes them into the e-invoice platform's batch import template (批量开票-导入开票模板,\n"
    "downloaded from the platform's 批量开具 page): OUT.xlsx is the template with its sheets\n"
    "1-发票基本信息 and 2-发票明细信息 filled, ready to upload. Every message box is printed as\n"
    "\"[KIND] TEXT\", the check report as one \"[error|warning|note] PLACE：TEXT\" line per "
    "issue;\n"
    "errors stop the run, warnings do not. Exit 0 when OUT.xlsx was written, 1 when a message\n"
    "stopped the work, 2 for a usage error.\n"
    "\n"
    "  -o, --output OUT.xlsx  the workbook to write (never the list, the catalogue or the "
    "template)\n"
    "  --template FILE        the platform's import template (.xlsx)\n"
    "  --invoice-type T       special (增值税专用发票) or ordinary (普通发票, the default)\n"
    "  --split                accepted for symmetry with invoice: the workbook is always planned\n"
    "  --max-lines N          most detail lines per invoice (0, the default: no cap)\n"
    "  --document-prefix P    prefix of the serial numbers (default: the date and time)\n";

const TCliCommandRegistrar registrar(
    {kCommand,
     "einvoice WORKBOOK -o OUT.xlsx --template FILE [--invoice-type special|ordinary]\n"
     "        [--split] [--max-lines N] [--document-prefix P] [--tax-exclusive] [--limit-index N]\n"
     "        [--buyer-name T] [--buyer-taxid T] [--buyer-address T] [--buyer-bank T]\n"
     "        [--reviewer T] [--payee T] [--assign-codes] [--catalogue FILE]",
     RunEInvoice, std::string(kEInvoiceHelpIntro) + kInvoiceFlagsHelp});

}  // namespace
}  // namespace vantrel::cli
