#pragma once
// 生成开票文件: writes the invoice sheet as one XML invoice file in GBK for the invoicing
// software.

#include <optional>
#include <string>

#include "invoice/InvoiceSheet.h"
#include "invoice/UserDialogs.h"
#include "invoicefile/XmlDocument.h"

namespace vantrel {

// The invoice document of a sheet, or the position (from 1) of the first exported line without a
// classification code. A rate, unit price or amount that is not a number throws EConvertError.
struct TInvoiceDocument {
  std::optional<TXmlDocument> document;
  int missingCodeLine = 0;
};
TInvoiceDocument BuildInvoiceDocument(const TInvoiceSheet& sheet);

// The document as the GBK bytes of the file. A character GBK cannot hold throws EEncodingError
// with a message that names the line or header field and shows the character.
std::string InvoiceFileBytes(const TXmlDocument& document);

// What the save dialog is asked: title, filter, extension, and the initial folder and proposed
// name from the sheet's two paths.
TFileDialogRequest InvoiceSaveRequest(const TInvoiceSheet& sheet, const std::string& writeFolder);

// The button: checks there are lines, asks for the path (kept in invoiceFilePath), builds the
// document and writes it (through a temporary file renamed over the target, so a failure leaves
// any earlier file intact), then tells the person. True when the file was written. Conversion
// and file errors are thrown for the general error handler.
bool ExportInvoiceFile(TInvoiceSheet& sheet, TUserDialogs& dialogs, const std::string& writeFolder);

}  // namespace vantrel
