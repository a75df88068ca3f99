#pragma once
// The .xlsx reader: opens the package, reads the styles, the shared strings and the workbook part,
// then every sheet in the order of the workbook's sheets element. The package is closed on every
// way out of the read.

#include <string>
#include <unordered_set>
#include <vector>

#include "workbook/Stream.h"
#include "workbook/xlsx/OpcPackage.h"

namespace vantrel {

class TWorkbookData;
class TXLSErrorManager;

// A sheet as the workbook part lists it.
struct TSheetEntry {
  enum TState : uint8_t { ssVisible = 0, ssHidden, ssVeryHidden };
  std::string name;
  int sheetId = -1;
  TState state = ssVisible;
  std::string relationshipId;  // from an attribute written exactly r:id
};

class TXLSReadXLSX {
 public:
  // The workbook data must be empty (the reader component clears it before a read).
  explicit TXLSReadXLSX(TWorkbookData& workbook) : workbook_(workbook) {}

  // Reads the whole workbook from `stream` (the .xlsx file positioned at its start).
  void Read(TStream& stream);

 private:
  void ReadContent();
  void ReadSharedStrings(TReadStream& stream);
  void ReadWorkbookPart();
  void ReadSheets();
  // After the sheets: a part that nothing read and whose source is a worksheet the workbook does
  // not list fails the read with "Unknown OPC sheet id "%s"".
  void CheckUnreadParts(TOPCItem& item, const std::unordered_set<const TOPCItem*>& sheets);

  TWorkbookData& workbook_;
  TOPC_XLSX package_;
  int64_t fileSize_ = 0;
  std::vector<TSheetEntry> sheetEntries_;
  std::vector<std::string> externalLinks_;
  std::vector<std::string> pivotCaches_;
};

}  // namespace vantrel
