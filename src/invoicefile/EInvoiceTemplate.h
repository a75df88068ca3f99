#pragma once
// The e-invoice platform's batch import template (批量开票-导入开票模板) as the writer needs it:
// the whole file, its version stamp, and for each of the two sheets Vantrel fills the archive
// member and XML of the worksheet, where each column is (by its row-3 header), the style each
// column gives its cells and the drop-down list that covers it. Read with Vantrel's own reader.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

namespace vantrel {

// The chosen file is no template Vantrel can fill (not a workbook, a sheet or header missing).
// The message says what is missing, in a sentence for the person.
class ETemplateError : public EVantrelError {
 public:
  using EVantrelError::EVantrelError;
};

struct TTemplateSheet {
  std::string name;
  std::string partName;  // archive member of the worksheet ("xl/worksheets/sheet1.xml")
  std::string xml;       // the worksheet part as the template holds it
  // Column (from 0) by row-3 header with blanks, line breaks and a leading "*" removed.
  std::map<std::string, int, std::less<>> columns;
  // The style index of each column's <col> element; -1 where no column style applies.
  std::vector<int> columnStyles;
  // The values of the drop-down list (data validation of type list) covering a column's data
  // rows, where the list could be resolved (an inline list, a range or a defined name).
  std::map<int, std::vector<std::string>> lists;

  // The column of a header; -1 when the sheet has none.
  int Column(std::string_view header) const;
  // The style of the column's cells; -1 for none.
  int Style(int col) const;
  // The drop-down values of the column; nullptr when it has no list.
  const std::vector<std::string>* List(int col) const;
};

struct TEInvoiceTemplate {
  std::string bytes;        // the whole template file
  std::string version;      // the stamp in excelVersion!A4 ("pt:20260401"); empty when none
  TTemplateSheet invoices;  // 1-发票基本信息
  TTemplateSheet lines;     // 2-发票明细信息
  // Sheets the platform's template has but this one lacks; none of them is filled.
  std::vector<std::string> missingOtherSheets;
};

// A header text as columns are matched: blanks (also full-width ones), line breaks and a leading
// "*" taken out.
std::string NormalizedHeader(std::string_view text);

// Reads the template in `bytes` and checks it has the two sheets to fill with every header
// Vantrel fills and the version sheet. Throws ETemplateError naming everything missing, or when
// the bytes are no workbook Vantrel can read.
TEInvoiceTemplate ReadEInvoiceTemplate(std::string bytes);
// The same for a file; a file that cannot be read throws EInOutError.
TEInvoiceTemplate LoadEInvoiceTemplate(const std::string& path);

// True when the stamp is older than the newest version Vantrel knows, or is missing or unreadable.
bool IsOutdatedTemplateVersion(std::string_view version);
// The warning for a template whose version is outdated; empty when it is current.
std::string TemplateVersionWarning(const TEInvoiceTemplate& tpl);

}  // namespace vantrel
