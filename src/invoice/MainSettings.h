#pragma once
// The main window's settings between runs: the last imported and written files (which give the
// initial folders of the import and export dialogs) and the invoice settings (invoice limit,
// reviewer, payee, goods-code version). Buyer fields, lines and totals are never kept.

#include <string>

#include "invoice/IniFile.h"
#include "invoice/InvoiceSheet.h"

namespace vantrel {

// The initial folders of the import (ReadFolder) and export (WriteFolder) dialogs.
struct TStartFolders {
  std::string ReadFolder;
  std::string WriteFolder;
};

// Fills the invoice settings of the sheet from the file (defaults for what is missing: limit entry
// 2, empty reviewer and payee, code version "29.0"; a limit entry outside the list selects
// nothing; texts longer than their field are cut to it) and works out the folders: the folder of
// the stored path when it still exists, else `desktop`.
TStartFolders LoadMainSettings(const TIniFile& ini, TInvoiceSheet& sheet,
                               const std::string& desktop);

// Writes the settings in their fixed order: "Files"/"Read" and "Files"/"Write" only when their
// path is not blank, then "FPSetup" "KPXE", "FHR", "SHR", "SPBMBBH".
void StoreMainSettings(TIniFile& ini, const TInvoiceSheet& sheet);

}  // namespace vantrel
