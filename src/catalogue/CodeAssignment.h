#pragma once
// The two main-window actions on the catalogue: listing it into the catalogue view, and giving
// invoice lines without a classification code the code and name of the catalogue goods of the
// same name.

#include "catalogue/CatalogueDb.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"

namespace vantrel {

// Fills the catalogue view with the catalogue ordered by custom code. A failing statement throws
// ECatalogueError.
void ListCatalogue(TCatalogueDb& db, TInvoiceSheet& sheet);

// 自动赋码: asks, then walks every line; a line with a name and no code gets SSFLBM and SSFLBMMC
// of the first catalogue row with the same trimmed name and a tax rate. Existing codes are never
// replaced. Returns the number of lines that got a code. A failing statement throws
// ECatalogueError; lines filled before it keep their codes.
int AssignCodes(TCatalogueDb& db, TInvoiceSheet& sheet, TUserDialogs& dialogs);

// The same walk without the question.
int AssignCodesByName(TCatalogueDb& db, TInvoiceSheet& sheet);

}  // namespace vantrel
