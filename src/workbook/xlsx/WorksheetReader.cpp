/*
 * Reads one worksheet or chart sheet part, and then the parts that sheet names. ReadWorksheet
 * resets the per-sheet state, connects the worksheet's row and cell callbacks to this reader, and
 * streams the part. CellEnded places each cell, refuses input whose out-of-order cells cost too
 * much, and stores the cell as a value, a formula or a member of an array or data-table area.
 * RowEnded stores the row attributes. After the part has been read, the dimension is set, and the
 * tables, drawings, legacy drawings, pivot tables and comments are opened and read over.
 */
#include "workbook/xlsx/WorksheetReader.h"

#include <cmath>

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/OpcPackage.h"
#include "workbook/xlsx/WorksheetElements.h"
#include "workbook/xlsx/XlsxPart.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

constexpr std::string_view kDrawingMLNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kChartNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/chart";

// A cell stored inside the columns its row already covers makes the store rebuild the row, at a
// cost of the row's width: a row whose cells arrive from right to left costs its width squared.
// Real sheets deliver cells left to right; a sheet may spend 4 M column rebuilds plus 64 per
// cell stored on cells out of order before the read is refused.
constexpr uint64_t kFreeRebuiltColumns = 4u << 20;
// With 10,000 cells stored, the allowance is 4,194,304 + 640,000 = 4,834,304 rebuilt columns.
constexpr uint64_t kRebuiltColumnsPerCell = 64;

// Looking a cell up among the array and data-table areas costs one test per area. Once a sheet
// has spent this many tests, the areas are dropped: their remaining cells are stored with their
// own values, which give the same text as the area's results.
constexpr uint64_t kMaxAreaChecks = 1u << 28;

// A negative result from ErrorCodeFromText is stored as code 0.
uint8_t ErrorCode(std::string_view text) {
  const int code = ErrorCodeFromText(text);
  return code < 0 ? 0 : static_cast<uint8_t>(code);
}

// A drawing part: the pictures (blip r:embed) and charts (c:chart r:id) it places.
class TDrawingScan final : public TXmlBase {
 public:
  // Returning itself for every child lets one object walk the whole drawing tree at any depth.
  TXmlBase* HandleElement(TXmlDriver&) override { return this; }
  void AssignAttributes(TXmlDriver& r) override {
    const std::string_view n = r.LocalName();
    // Elements are matched by namespace URI, not by prefix, so any prefix bound to the DrawingML
    // or chart namespace counts.
    const bool blip = n == "blip" && r.NamespaceOf(r.Prefix()) == kDrawingMLNamespace;
    const bool chart = n == "chart" && r.NamespaceOf(r.Prefix()) == kChartNamespace;
    if (!blip && !chart) return;
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      const std::string_view name = a.Name(i);
      const size_t colon = name.find(':');
      // Unprefixed attributes are passed over. A prefixed one counts only when its prefix resolves
      // to the relationships namespace, so embed and id are found under any prefix.
      if (colon == std::string_view::npos) continue;
      if (r.NamespaceOf(name.substr(0, colon)) != kRelationshipsNamespace) continue;
      const std::string_view local = name.substr(colon + 1);
      if (blip && local == "embed") images.emplace_back(a.Value(i));
      if (chart && local == "id") charts.emplace_back(a.Value(i));
    }
  }
  std::vector<std::string> images, charts;
};

// A chart sheet: the drawing and legacy drawing it names.
class TCT_Chartsheet final : public TXmlBase {
 public:
  TCT_Chartsheet() : drawing_(drawings), legacyDrawing_(legacyDrawings) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      const std::string_view n = r.LocalName();
      if (n == "drawing") return &drawing_;
      if (n == "legacyDrawing") return &legacyDrawing_;
      if (n == "sheetPr" || n == "sheetViews" || n == "sheetProtection" ||
          n == "customSheetViews" || n == "pageMargins" || n == "pageSetup" ||
          n == "headerFooter" || n == "legacyDrawingHF" || n == "picture" ||
          n == "webPublishItems" || n == "extLst")
        return &skip_;
    }
    return UnknownElement(r);
  }
  std::vector<std::string> drawings, legacyDrawings;

 private:
  TRelationshipReference drawing_, legacyDrawing_;
  TXmlSkip skip_;
};

}  // namespace

void TXlsxWorksheetReader::ReadWorksheet(const std::string& id, TWorksheetData& sheet) {
  // The reader is reused for each sheet, so all per-sheet state starts afresh; lastCol_ at -1 puts
  // the first cell without a reference in column 0.
  sharedFormulas_.clear();
  areas_.clear();
  areaChecks_ = 0;
  areasGivenUp_ = false;
  cellsStored_ = 0;
  rebuiltColumns_ = 0;
  sheet_ = &sheet;
  nextRow_ = 0;
  lastCol_ = -1;
  lastCellRow_ = -1;

  TCT_Worksheet worksheet;
  worksheet.sheetData.SetRowCallback(&RowEndedCallback, this);
  worksheet.sheetData.row.SetCellCallback(&CellEndedCallback, this);
  row_ = &worksheet.sheetData.row;
  {
    // The block ends the lifetime of the stream and root before the dimension is set and the named
    // parts are read.
    auto stream = package_.OpenWorksheet(id);
    TXlsxDocumentRoot root("worksheet", worksheet);
    LoadXlsxPart(*stream, root);
  }

  TCellArea used;
  // A missing or unparsable dimension is recorded as -1 in all four places.
  if (worksheet.hasDimension && ParseArea(worksheet.dimensionRef, used))
    sheet.SetDimension(used.firstRow, used.lastRow, used.firstCol, used.lastCol);
  else
    sheet.SetDimension(-1, -1, -1, -1);

  ReadSheetParts(worksheet.tableParts, worksheet.drawings, worksheet.legacyDrawings);
  // The sheet item is fetched before CloseSheet and used after it to open the sheet's comments.
  TOPCItem* item = package_.CurrentSheet();
  package_.CloseSheet();
  if (item) ReadOver(package_.OpenSheetComments(*item));
  sheet_ = nullptr;
  row_ = nullptr;
}

void TXlsxWorksheetReader::ReadChartsheet(const std::string& id) {
  TCT_Chartsheet chartsheet;
  {
    auto stream = package_.OpenChartsheet(id);
    TXlsxDocumentRoot root("chartsheet", chartsheet);
    LoadXlsxPart(*stream, root);
  }
  ReadSheetParts({}, chartsheet.drawings, chartsheet.legacyDrawings);
  package_.CloseSheet();
}

void TXlsxWorksheetReader::ReadSheetParts(const std::vector<std::string>& tables,
                                          const std::vector<std::string>& drawings,
                                          const std::vector<std::string>& legacyDrawings) {
  for (const auto& id : tables) {
    ReadOver(package_.OpenTable(id));
    ReadOver(package_.OpenQueryTable());
    package_.CloseTable();
  }
  for (const auto& id : drawings) ReadDrawing(id);
  for (const auto& id : legacyDrawings) ReadOver(package_.OpenVmlDrawing(id));
  if (TOPCItem* sheet = package_.CurrentSheet()) {
    // The ids are copied out before any pivot table is opened, so the loop over Children does not
    // run across the OpenPivotTable calls.
    std::vector<std::string> pivots;
    for (const auto& child : sheet->Children())
      if (child->Type() == rel::kPivotTable) pivots.push_back(child->Id());
    for (const auto& id : pivots) ReadOver(package_.OpenPivotTable(id));
  }
}

void TXlsxWorksheetReader::ReadDrawing(const std::string& id) {
  TDrawingScan scan;
  {
    auto stream = package_.OpenDrawing(id);
    // A drawing that does not open is passed over, but CloseDrawing still runs.
    if (stream) LoadXlsxPart(*stream, scan);
  }
  for (const auto& image : scan.images) package_.OpenImage(image);
  for (const auto& chart : scan.charts) ReadOver(package_.OpenChart(chart));
  package_.CloseDrawing();
}

// ---- The cell road ----

void TXlsxWorksheetReader::CellEndedCallback(void* user, TCT_Cell& cell) {
  static_cast<TXlsxWorksheetReader*>(user)->CellEnded(cell);
}

void TXlsxWorksheetReader::RowEndedCallback(void* user, TCT_Row& row) {
  static_cast<TXlsxWorksheetReader*>(user)->RowEnded(row);
}

void TXlsxWorksheetReader::RowEnded(TCT_Row& row) {
  int index;
  // After a row with r=3, a row without r becomes index 3, unless one of its cells took another
  // row; a cell at B7, for example, makes the row index 6.
  if (row.r > 0)
    index = row.r - 1;
  else
    index = lastCellRow_ >= 0 ? lastCellRow_ : nextRow_;
  nextRow_ = index + 1;
  lastCol_ = -1;
  lastCellRow_ = -1;
  // The counters are updated before this test, so a row out of range still moves nextRow_ forward.
  if (index > TXLSCellStore::kMaxRow) return;
  TXLSCellStore& cells = sheet_->Cells();
  TRowAttributes a = cells.StoreRow(index, row.s);
  // ht is multiplied by 20 and wrapped to 16 bits, so 15 gives 300; an absent or zero ht gives
  // 0xFFFF.
  a.height = row.ht != 0 ? static_cast<uint16_t>(std::lround(row.ht * 20) & 0xFFFF) : 0xFFFF;
  a.flags = static_cast<uint8_t>(
      (row.hidden ? kRowHidden : 0) | (row.customHeight ? kRowCustomHeight : 0) |
      (row.collapsed ? kRowCollapsed : 0) | (row.thickTop ? kRowThickTop : 0) |
      (row.thickBot ? kRowThickBottom : 0) | (row.ph ? kRowPhonetic : 0));
  // Negative levels give 0, and other levels keep their low 8 bits, so 258 gives 2.
  a.outlineLevel = static_cast<uint8_t>(row.outlineLevel < 0 ? 0 : row.outlineLevel & 0xFF);
  cells.SetRowAttributes(index, a);
}

void TXlsxWorksheetReader::CellEnded(TCT_Cell& cell) {
  int col, row;
  if (cell.hasReference) {
    // A reference that is no valid cell position leaves the cell nowhere to be stored.
    if (!cell.validReference) return;
    col = cell.col;
    row = cell.row;
  } else {
    // Without a reference the cell follows the previous one of its row.
    row = row_->r > 0 ? row_->r - 1 : nextRow_;
    // If the previous row had r=5, the first cell of a following row without r, with no reference,
    // lands at row index 5, column 0.
    col = lastCol_ + 1;
    if (col > TXLSCellStore::kMaxCol || row > TXLSCellStore::kMaxRow) return;
  }
  lastCol_ = col;
  lastCellRow_ = row;
  // The out-of-order check can throw before anything of this cell is stored.
  CountOutOfOrder(col, row);

  // The formula test comes before the area lookup, so a cell inside an area that carries its own f
  // is stored as its own formula.
  if (cell.formula.Assigned()) {
    StoreFormulaCell(cell, col, row);
    return;
  }
  if (const TFormulaArea* area = AreaOf(col, row)) {
    StoreAreaMember(cell, col, row, *area);
    return;
  }
  TXLSCellStore& cells = sheet_->Cells();
  const uint16_t style = cell.style;
  // A cell with a value is stored by its t; an empty value goes on to the inline-string or blank
  // case.
  if (!cell.value.empty()) {
    switch (cell.type) {
      case ctNumber:
        cells.StoreNumber(col, row, XmlToFloat(cell.value, 0), style);
        break;
      case ctSharedString:
        cells.StoreStringIndex(col, row, static_cast<uint32_t>(XmlToInt(cell.value, 0)), style);
        break;
      case ctBoolean:
        cells.StoreBoolean(col, row, XmlToBool(cell.value, false), style);
        break;
      case ctError:
        cells.StoreError(col, row, ErrorCode(cell.value), style);
        break;
      case ctString:
        cells.StoreString(col, row, cell.value, style);
        break;
      default:
        break;  // d and inlineStr with a value: nothing is stored
    }
    return;
  }
  // An inline-string cell without an <is> element (openpyxl's empty string) is empty; the text
  // object still holds the previous inline string, so it is only read when this cell assigned it.
  if (cell.type == ctInlineString && cell.inlineString.Assigned()) {
    cells.StoreString(col, row, cell.inlineString.Text(), style);
  } else {
    cells.StoreBlank(col, row, style);
  }
}

void TXlsxWorksheetReader::CountOutOfOrder(int col, int row) {
  ++cellsStored_;
  const int covered = sheet_->Cells().RowColumnCount(row);
  // A cell at or beyond the row's covered columns appends. A cell inside them costs the row's
  // width, so a row covering 100 columns that gets a cell at column 5 adds 100.
  if (col >= covered) return;
  rebuiltColumns_ += static_cast<uint64_t>(covered);
  if (rebuiltColumns_ > kFreeRebuiltColumns + kRebuiltColumnsPerCell * cellsStored_) {
    throw EXLSError(TXLSErrorKind::Limit, Format("Too many cells out of order in worksheet \"%s\"",
                                                 sheet_->Name().c_str()));
  }
}

const TXlsxWorksheetReader::TFormulaArea* TXlsxWorksheetReader::AreaOf(int col, int row) {
  if (areas_.empty()) return nullptr;
  // Each lookup is charged the number of areas. With 16 areas, the 16,777,217th lookup exceeds
  // 2^28 and drops the areas.
  areaChecks_ += areas_.size();
  if (areaChecks_ > kMaxAreaChecks) {
    areas_.clear();
    // areasGivenUp_ keeps StoreFormulaCell from recording new areas for the rest of the sheet.
    areasGivenUp_ = true;
    return nullptr;
  }
  for (const auto& area : areas_)
    if (area.area.Contains(col, row)) return &area;
  return nullptr;
}

void TXlsxWorksheetReader::SetCachedResult(TCT_Cell& cell) {
  // Both callers Clear the pending formula first, so a shared-string result with an empty value
  // keeps the text that Clear leaves.
  TXLSFormulaHelper& f = sheet_->Cells().PendingFormula();
  switch (cell.type) {
    case ctBoolean:
      f.resultKind = static_cast<int>(TFormulaResultKind::Boolean);
      f.boolean = XmlToBool(cell.value, false);
      break;
    case ctNumber:
      f.resultKind = static_cast<int>(TFormulaResultKind::Number);
      f.number = XmlToFloat(cell.value, 0);
      break;
    case ctError:
      f.resultKind = static_cast<int>(TFormulaResultKind::Error);
      f.error = ErrorCode(cell.value);
      break;
    case ctString:
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      f.text = cell.value;
      break;
    case ctDate:
      // A formula cell with t=d makes the whole read fail.
      throw EXLSError(TXLSErrorKind::Unsupported, "Date cells not supported");
    case ctSharedString: {
      // A string result kept in the shared-string table.
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      if (!cell.value.empty()) f.text = workbook_.strings.GetString(XmlToInt(cell.value, 0));
      break;
    }
    case ctInlineString:
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      // The is text counts only when this cell assigned it; otherwise the v text is the result.
      f.text = cell.inlineString.Assigned() ? cell.inlineString.Text() : cell.value;
      break;
    default:
      break;
  }
}

void TXlsxWorksheetReader::StoreFormulaCell(TCT_Cell& cell, int col, int row) {
  TXLSCellStore& cells = sheet_->Cells();
  TXLSFormulaHelper& f = cells.PendingFormula();
  f.Clear();
  f.col = col;
  f.row = row;
  f.style = cell.style;
  f.formulaType = fkNormal;
  const TCT_CellFormula& formula = cell.formula;
  switch (formula.type) {
    case ftArray: {
      TFormulaArea area;
      // An array ref becomes an area only when it parses and spans more than one cell, since a
      // one-cell array has no other members to find.
      if (!areasGivenUp_ && ParseArea(formula.ref, area.area) && !area.area.IsSingleCell()) {
        area.masterCol = col;
        area.masterRow = row;
        areas_.push_back(area);
      }
      f.formulaType = fkArray;
      f.SetText(formula.text);
      break;
    }
    case ftDataTable: {
      TFormulaArea area;
      if (!areasGivenUp_ && ParseArea(formula.ref, area.area) && !area.area.IsSingleCell()) {
        area.dataTable = true;
        area.masterCol = col;
        area.masterRow = row;
        areas_.push_back(area);
      }
      f.formulaType = fkDataTable;
      f.SetText(formula.text);
      break;
    }
    case ftShared:
      // A shared formula with text is a master. It is recorded under its si, replacing any earlier
      // master with that si, and its area is its ref or, when the ref does not parse, its own
      // cell.
      if (!formula.text.empty()) {
        // The master keeps its text; its dependents refer to it.
        TSharedFormula& shared = sharedFormulas_[formula.si];
        shared.col = col;
        shared.row = row;
        if (!ParseArea(formula.ref, shared.area)) shared.area = TCellArea{row, row, col, col};
        shared.text = formula.text;
        f.SetText(formula.text);
      } else {
        const auto it = sharedFormulas_.find(formula.si);
        // A dependent refers to its master only when that si has been seen and the master's area
        // holds this cell.
        if (it != sharedFormulas_.end() && it->second.area.Contains(col, row)) {
          f.hasRef = true;
          f.refCol = it->second.col;
          f.refRow = it->second.row;
        }
      }
      break;
    default:
      f.SetText(formula.text);
      break;
  }
  SetCachedResult(cell);
  cells.StoreFormula();
}

void TXlsxWorksheetReader::StoreAreaMember(TCT_Cell& cell, int col, int row,
                                           const TFormulaArea& area) {
  TXLSCellStore& cells = sheet_->Cells();
  TXLSFormulaHelper& f = cells.PendingFormula();
  f.Clear();
  f.col = col;
  f.row = row;
  f.style = cell.style;
  // Members refer to the top-left corner of the parsed ref, not to the recorded master position.
  f.formulaType = area.dataTable ? fkTableMember : fkArrayMember;
  f.hasRef = true;
  f.refCol = area.area.firstCol;
  f.refRow = area.area.firstRow;
  SetCachedResult(cell);
  cells.StoreFormula();
}

}  // namespace vantrel
