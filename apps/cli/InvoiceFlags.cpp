/*
 * Parses the flags that invoice and einvoice share, and runs the import both of them need.
 * ReadInvoiceArgs walks the arguments in one pass: -o/--output first, then the command's own
 * handler, then TakeInvoiceFlag; the single remaining positional argument becomes the workbook.
 * CheckInvoiceOutput fills in the default catalogue and refuses an output that is the workbook or
 * the catalogue. ImportForInvoicing answers the tax question from the flags, imports the sales
 * list into the sheet and, when asked, assigns codes from the catalogue.
 */
#include "cli/InvoiceFlags.h"

#include <cstdio>
#include <cstdlib>

#include "base/FileIO.h"
#include "base/Utf8.h"
#include "catalogue/CodeAssignment.h"
#include "cli/CliCommand.h"
#include "cli/SameFile.h"
#include "invoice/ProgramPaths.h"
#include "salesimport/SalesListImport.h"
#include "salesimport/WorkbookReaders.h"

namespace vantrel::cli {
namespace {

// Maps a text flag to the TInvoiceSheet string field it sets, together with the most characters it
// may hold; 0 means no length check.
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
    {"--document-prefix", &TInvoiceSheet::documentPrefix, 0},
};

// A whole number from `min` to `max`; false for anything else.
bool ParseInt(const std::string& text, long min, long max, int& value) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Trailing text such as "12x" leaves *end non-zero, and empty text is refused because strtol
  // would read it as 0. An overflowing number comes back as LONG_MAX or LONG_MIN and fails the
  // range test.
  if (text.empty() || *end || n < min || n > max) return false;
  value = static_cast<int>(n);
  return true;
}

}  // namespace

int ReadInvoiceArgs(const char* command, const std::vector<std::string>& args, TInvoiceSheet& sheet,
                    TInvoiceFlags& flags, TInvoiceArgs& read, const TOwnFlag& own) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") {
      if (!TakeValue(args, i, read.out)) return kExitUsage;
      continue;
    }
    // The command's handler goes first, so it can claim a flag before the shared parser sees it;
    // an empty handler means the command has none.
    TFlagResult result = own ? own(args, i) : TFlagResult::NotMine;
    if (result == TFlagResult::NotMine) result = TakeInvoiceFlag(command, args, i, sheet, flags);
    if (result == TFlagResult::Usage) return kExitUsage;
    if (result == TFlagResult::Taken) continue;
    if (a.starts_with("-")) return UsageError(command, "unknown option ", a);
    // Only one positional argument is allowed; a second one is a usage error.
    if (!read.workbook.empty()) return UsageError(command, "unexpected argument ", a);
    read.workbook = a;
  }
  return kExitOk;
}

int CheckInvoiceOutput(const char* command, const TInvoiceArgs& read, TInvoiceFlags& flags) {
  // Filled in here so that the checks below and the later import use the same catalogue path.
  if (flags.catalogue.empty()) flags.catalogue = DefaultCataloguePath();
  if (SameFile(read.out, read.workbook))
    return UsageError(command, "the output file is the sales-list workbook itself: ", read.out);
  if (SameFile(read.out, flags.catalogue))
    return UsageError(command, "the output file is the catalogue itself: ", read.out);
  return kExitOk;
}

// Prints "vantrel-cli COMMAND: MESSAGEDETAIL" as one line on stderr and returns exit 2, so a
// caller can return the result directly.
int UsageError(const char* command, const std::string& message, const std::string& detail) {
  std::fprintf(stderr, "vantrel-cli %s: %s%s\n", command, message.c_str(), detail.c_str());
  return kExitUsage;
}

TFlagResult TakeInvoiceFlag(const char* command, const std::vector<std::string>& args, size_t& i,
                            TInvoiceSheet& sheet, TInvoiceFlags& flags) {
  const std::string& a = args[i];
  std::string value;
  if (a == "--tax-exclusive") {
    flags.taxExclusive = true;
  } else if (a == "--assign-codes") {
    flags.assignCodes = true;
  } else if (a == "--split") {
    sheet.splitByRules = true;
  } else if (a == "--catalogue") {
    if (!TakeValue(args, i, flags.catalogue)) return TFlagResult::Usage;
  } else if (a == "--limit-index") {
    if (!TakeValue(args, i, value)) return TFlagResult::Usage;
    // The limit index runs from -1 to kLimitEntryCount - 1; on failure ParseInt leaves
    // sheet.limitEntry unchanged.
    if (!ParseInt(value, -1, TInvoiceSheet::kLimitEntryCount - 1, sheet.limitEntry)) {
      UsageError(command, "--limit-index must be -1 to 4, not ", value);
      return TFlagResult::Usage;
    }
  } else if (a == "--max-lines") {
    if (!TakeValue(args, i, value)) return TFlagResult::Usage;
    // 0 means no cap; anything above 1000000, or any negative number, is refused.
    if (!ParseInt(value, 0, 1000000, sheet.maxLinesPerInvoice)) {
      UsageError(command, "--max-lines must be a whole number from 0 (no cap), not ", value);
      return TFlagResult::Usage;
    }
  } else {
    const THeaderFlag* flag = nullptr;
    for (const auto& f : kHeaderFlags)
      if (a == f.flag) flag = &f;
    // Not a shared flag either, so ReadInvoiceArgs decides whether it is an unknown option or the
    // workbook.
    if (!flag) return TFlagResult::NotMine;
    if (!TakeValue(args, i, value)) return TFlagResult::Usage;
    // The length is counted in UTF-8 characters, not bytes: a buyer name of ten Chinese characters
    // is thirty bytes but counts as ten.
    if (flag->maxLength > 0 && Utf8Length(value) > static_cast<size_t>(flag->maxLength)) {
      UsageError(command,
                 std::string(flag->flag) + " takes at most " + std::to_string(flag->maxLength) +
                     " characters: ",
                 value);
      return TFlagResult::Usage;
    }
    // The pointer to member writes the value into the field the table row names, for example
    // --payee into sheet.payee.
    sheet.*(flag->field) = value;
  }
  return TFlagResult::Taken;
}

bool ImportForInvoicing(const std::string& workbook, TInvoiceSheet& sheet,
                        const TInvoiceFlags& flags, TCliDialogs& dialogs) {
  // The import's question whether the amounts include tax is answered Yes unless --tax-exclusive
  // was given.
  dialogs.answers[TQuestion::AmountsIncludeTax] = !flags.taxExclusive;
  dialogs.openPath = workbook;
  // Falls back to the default catalogue itself, so a caller that did not run CheckInvoiceOutput
  // still gets a catalogue path.
  TCatalogueDb db(flags.catalogue.empty() ? DefaultCataloguePath() : flags.catalogue);
  TWorkbookReaders readers;
  TSalesListImport import(sheet, dialogs, db, readers.Readers());
  // Any result other than Completed returns false, and the command then exits with 1.
  if (import.ImportSalesList(ExtractFilePath(workbook)) != TImportResult::Completed) return false;
  // Code assignment runs only after a completed import, against the catalogue that is already
  // open.
  if (flags.assignCodes) AssignCodes(db, sheet, dialogs);
  return true;
}

// Appended to each command's own help intro; every flag sits on its own line, indented by two
// blanks, as CliCommand.h asks.
const char* const kInvoiceFlagsHelp =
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

}  // namespace vantrel::cli
