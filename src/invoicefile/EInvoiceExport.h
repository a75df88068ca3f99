#pragma once
// 生成数电批量开票表: the invoice plan of the sheet written into the e-invoice platform's batch
// import template, which the seller downloaded from the platform once and Vantrel remembers.

#include <string>

#include "invoice/InvoicePlan.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"
#include "invoicefile/EInvoiceFill.h"
#include "invoicefile/EInvoiceRows.h"
#include "invoicefile/EInvoiceTemplate.h"

namespace vantrel {

// What the open dialog is asked when Vantrel needs the template.
TFileDialogRequest EInvoiceTemplateRequest(const TInvoiceSheet& sheet,
                                           const std::string& writeFolder);
// What the save dialog is asked: the workbook's name with "-数电批量开票.xlsx", in writeFolder.
TFileDialogRequest EInvoiceSaveRequest(const TInvoiceSheet& sheet, const std::string& writeFolder);

// The button: checks there are lines that an import read completely, asks for the template where
// none is remembered (or the remembered file is gone) and remembers the chosen one once it reads
// as a template, warns of an outdated template, plans the invoices and checks them, shows the
// check report when it holds anything (errors stop here), asks for the path (never the template
// itself) and writes the workbook, then tells the person how to upload it. True when the file was
// written. File errors are thrown for the general error handler.
bool ExportEInvoiceWorkbook(TInvoiceSheet& sheet, TUserDialogs& dialogs,
                            const std::string& writeFolder);

}  // namespace vantrel
