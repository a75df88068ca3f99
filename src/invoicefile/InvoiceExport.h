#pragma once
// 生成开票文件: writes the invoice sheet as one XML invoice file in GBK for the invoicing
// software.

#include <string>

#include "base/FileIO.h"
#include "invoice/InvoicePlan.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"

namespace vantrel {

// Writes the invoice file of the sheet to `sink` as it walks the lines, and returns 0, or the
// position (from 1) of the first exported line without a classification code: the walk stops
// there and what was written must be thrown away. A rate, unit price or amount that is not a
// number throws EConvertError; a character that GBK cannot hold, or a control character that
// XML cannot carry, throws EEncodingError with a message that names the line or header field and
// the character.
int WriteInvoiceFile(const TInvoiceSheet& sheet, TFileSink& sink);

// Writes the invoices of a plan (several Fp, one per invoice, the header fields repeated in each,
// Je with two decimals, the line flags) with the header fields of the sheet. The plan's check
// has already refused what the file cannot carry; an encoding failure still throws
// EEncodingError.
void WritePlanInvoiceFile(const TInvoicePlan& plan, const TInvoiceSheet& sheet, TFileSink& sink);

// What the save dialog is asked: title, filter, extension, and the initial folder and proposed
// name from the sheet's two paths.
TFileDialogRequest InvoiceSaveRequest(const TInvoiceSheet& sheet, const std::string& writeFolder);

// The button: checks there are lines that an import read completely, asks for the path and
// writes the file (it takes the target's name only when complete, so a failure leaves any
// earlier file intact and no partial one), then tells the person. The path goes into
// invoiceFilePath once the file is written. True when it was. Conversion and file errors are
// thrown for the general error handler. With the sheet's rules mode on, the sheet is planned and
// checked first: the plan view shows the invoices, the check report is shown when it has
// anything to say, errors stop the export before the save dialog, and the file holds the plan.
bool ExportInvoiceFile(TInvoiceSheet& sheet, TUserDialogs& dialogs, const std::string& writeFolder);

}  // namespace vantrel
