#pragma once
// The batch workbook of a template and the rows of a plan: the template with its two sheets filled.

#include <string>

#include "invoicefile/EInvoiceRows.h"
#include "invoicefile/EInvoiceTemplate.h"

namespace vantrel {

// The filled workbook in memory.
std::string FilledEInvoiceWorkbook(const TEInvoiceTemplate& tpl, const TEInvoiceRows& rows);
// The same, written to `path` through a temporary file and a rename.
void WriteEInvoiceWorkbook(const std::string& path, const TEInvoiceTemplate& tpl,
                           const TEInvoiceRows& rows);

}  // namespace vantrel
