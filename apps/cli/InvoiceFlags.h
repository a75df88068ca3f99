#pragma once
// The flags that the commands writing invoices share (invoice, einvoice): the header fields, the
// answers to the import's questions, the catalogue, code assignment and the invoice plan's
// options; and the import with optional code assignment that both run before they write.

#include <functional>
#include <string>
#include <vector>

#include "cli/CliDialogs.h"
#include "invoice/InvoiceSheet.h"

namespace vantrel::cli {

struct TInvoiceFlags {
  bool taxExclusive = false;  // --tax-exclusive
  bool assignCodes = false;   // --assign-codes
  std::string catalogue;      // --catalogue; empty: the data.dll the window uses
};

enum class TFlagResult {
  Taken,    // a shared flag, taken with its value
  NotMine,  // some other argument: the command looks at it
  Usage,    // a shared flag with a missing or wrong value (the message is printed)
};

// Takes args[i] when it is a shared flag: the header fields (at most as many characters as the
// window's fields take) go into `sheet`, --limit-index into its limit entry, --split, --max-lines
// and --document-prefix into its plan settings, the rest into `flags`. `command` names the command
// in messages.
TFlagResult TakeInvoiceFlag(const char* command, const std::vector<std::string>& args, size_t& i,
                            TInvoiceSheet& sheet, TInvoiceFlags& flags);

// The sales list and the output of a command that writes invoices.
struct TInvoiceArgs {
  std::string workbook;
  std::string out;  // -o, --output
};

// A command's own flags: Taken when args[i] was one (with its value), Usage after a wrong one.
using TOwnFlag = std::function<TFlagResult(const std::vector<std::string>& args, size_t& i)>;

// Reads the command line: "-o OUT", the command's own flags (offered each argument first), the
// shared flags and one sales list. kExitOk, or kExitUsage after printing why.
int ReadInvoiceArgs(const char* command, const std::vector<std::string>& args, TInvoiceSheet& sheet,
                    TInvoiceFlags& flags, TInvoiceArgs& read, const TOwnFlag& own = {});

// Gives the catalogue its default (the data.dll the window uses) and refuses an output that is
// the sales list or the catalogue, however the path is spelled. kExitOk, or kExitUsage after
// printing why.
int CheckInvoiceOutput(const char* command, const TInvoiceArgs& read, TInvoiceFlags& flags);

// Prints "vantrel-cli COMMAND: MESSAGEDETAIL" on stderr and returns kExitUsage.
int UsageError(const char* command, const std::string& message, const std::string& detail = {});

// Imports the sales list as the window does, the import's questions answered by the flags, then
// assigns codes from the catalogue when asked. True when the import read the whole list.
bool ImportForInvoicing(const std::string& workbook, TInvoiceSheet& sheet,
                        const TInvoiceFlags& flags, TCliDialogs& dialogs);

// The help lines of the shared flags, each indented by two blanks.
extern const char* const kInvoiceFlagsHelp;

}  // namespace vantrel::cli
