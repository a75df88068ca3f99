/*
 * Produces the filled batch workbook by rebuilding the template's bytes with its invoice and line
 * worksheet parts replaced by their filled XML, then writes that image to disk.
 */
#include "invoicefile/EInvoiceFill.h"

#include "base/FileIO.h"
#include "invoicefile/EInvoiceWorkbook.h"

namespace vantrel {

std::string FilledEInvoiceWorkbook(const TEInvoiceTemplate& tpl, const TEInvoiceRows& rows) {
  return BuildFilledWorkbook(
      tpl.bytes,
      {{tpl.invoices.partName,
        FillWorksheetXml(tpl.invoices.xml, rows.invoices, tpl.invoices.columnStyles)},
       {tpl.lines.partName, FillWorksheetXml(tpl.lines.xml, rows.lines, tpl.lines.columnStyles)}});
}

void WriteEInvoiceWorkbook(const std::string& path, const TEInvoiceTemplate& tpl,
                           const TEInvoiceRows& rows) {
  WriteFileAtomically(path, FilledEInvoiceWorkbook(tpl, rows));
}

}  // namespace vantrel
