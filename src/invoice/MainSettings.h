#pragma once
// The main window's settings between runs: the last imported and written files (which give the
// initial folders of the import and export dialogs), the invoice settings (invoice limit,
// reviewer, payee, goods-code version), the rules mode with its line cap, the invoice type and
// the e-invoice template. Buyer fields, lines and totals are never kept.

#include <string>

#include "invoice/IniFile.h"
#include "invoice/InvoiceSheet.h"

namespace vantrel {

// The initial folders of the import (ReadFolder) and export (WriteFolder) dialogs.
struct TStartFolders {
  std::string ReadFolder;
  std::string WriteFolder;
};

// The most lines per invoice the window offers; a stored cap above it reads as no cap.
constexpr int kMaxLinesPerInvoiceLimit = 9999;

// Fills the invoice settings of the sheet from the file (defaults for what is missing: limit entry
// 2, empty reviewer and payee, code version "29.0", the rules mode off without a line cap,
// ordinary invoices, no e-invoice template; a limit entry outside the list selects nothing; a
// line cap below 0 or above kMaxLinesPerInvoiceLimit is no cap; texts longer than their field
// are cut to it) and works out the folders: the folder of the stored path when it still exists,
// else `desktop`.
TStartFolders LoadMainSettings(const TIniFile& ini, TInvoiceSheet& sheet,
                               const std::string& desktop);

// Writes the settings in their fixed order: "Files"/"Read" and "Files"/"Write" only when their
// path is not blank, then "FPSetup" "KPXE", "FHR", "SHR", "SPBMBBH"; after them "FPSetup" "KPGZ"
// (rules mode, 0 or 1), "MAXHS" (line cap), "FPLX" (0 ordinary, 1 special invoices) and
// "Files"/"Template" (the e-invoice template), each only when it differs from its default or
// already stands in the file, so the file of someone who never uses them stays as it was.
void StoreMainSettings(TIniFile& ini, const TInvoiceSheet& sheet);

}  // namespace vantrel
