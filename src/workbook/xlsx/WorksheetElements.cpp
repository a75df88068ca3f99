/*
 * Reads a worksheet part's XML into reusable element objects. The worksheet sends sheetData,
 * dimension and the elements that name other parts to their handlers, and reads over the rest.
 * Sheet data hands each row, and each row hands each cell, to a callback as the element ends.
 * Cells arrive either through XML events or through TCT_Row::ReadChildrenRaw, which scans plain
 * cells straight from the text and returns where it stopped so that the events take over from
 * there. Each Reset returns a reused object to its defaults, and the Assigned flags tell a
 * callback which optional children the current cell had.
 */
#include "workbook/xlsx/WorksheetElements.h"

#include <cmath>
#include <cstring>

#include "workbook/xlsx/CellReference.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

// Clamps s to the uint16_t range, so "70000" gives 0xFFFF and "-3" gives 0.
uint16_t StyleValue(std::string_view v) {
  const int32_t s = XmlToInt(v, 0);
  return s < 0 ? 0 : s > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(s);
}

uint8_t CellType(std::string_view v) {
  if (v.size() == 1) {
    // OR-ing with 0x20 lowers an ASCII capital, so t="S" reads as a shared string; any other
    // single letter, such as x, reads as boolean.
    switch (v[0] | 0x20) {
      case 'b':
        return ctBoolean;
      case 'n':
        return ctNumber;
      case 'd':
        return ctDate;
      case 'e':
        return ctError;
      case 's':
        return ctSharedString;
      default:
        return ctBoolean;
    }
  }
  // Longer names go by their place in this list, which follows the TCellType order, so "str" gives
  // ctString and "inlineStr" gives ctInlineString.
  return static_cast<uint8_t>(XmlToEnum(v, {"b", "n", "d", "e", "s", "str", "inlineStr"}));
}

// Worksheet children that nothing on the reading road takes in.
bool IsOtherWorksheetChild(std::string_view n) {
  static constexpr std::string_view kNames[] = {"sheetPr",
                                                "sheetViews",
                                                "sheetFormatPr",
                                                "cols",
                                                "sheetCalcPr",
                                                "sheetProtection",
                                                "protectedRanges",
                                                "scenarios",
                                                "autoFilter",
                                                "sortState",
                                                "dataConsolidate",
                                                "customSheetViews",
                                                "mergeCells",
                                                "phoneticPr",
                                                "conditionalFormatting",
                                                "dataValidations",
                                                "hyperlinks",
                                                "printOptions",
                                                "pageMargins",
                                                "pageSetup",
                                                "headerFooter",
                                                "rowBreaks",
                                                "colBreaks",
                                                "customProperties",
                                                "cellWatches",
                                                "ignoredErrors",
                                                "smartTags",
                                                "legacyDrawingHF",
                                                "picture",
                                                "oleObjects",
                                                "controls",
                                                "webPublishItems",
                                                "extLst"};
  for (const auto& k : kNames)
    if (k == n) return true;
  return false;
}

}  // namespace

// ---- TCT_CellFormula ----

void TCT_CellFormula::Reset() {
  // Restores the member initializers' values, because one formula object serves every cell of the
  // sheet.
  text.clear();
  type = ftNormal;
  ref.clear();
  si = 65535;
  aca = ca = bx = false;
  dt2D = dtr = del1 = del2 = false;
  r1.clear();
  r2.clear();
}

void TCT_CellFormula::AssignAttributes(TXmlDriver& r) {
  auto& a = r.Attributes();
  for (int i = 0; i < a.Count(); ++i) {
    const std::string_view n = a.Name(i);
    const std::string_view v = a.Value(i);
    if (n == "t")
      type = static_cast<uint8_t>(XmlToEnum(v, {"normal", "array", "dataTable", "shared"}));
    else if (n == "ref")
      ref.assign(v);
    else if (n == "si")
      si = XmlToInt(v, 65535);
    else if (n == "aca")
      aca = XmlToBool(v);
    else if (n == "ca")
      ca = XmlToBool(v);
    else if (n == "bx")
      bx = XmlToBool(v);
    else if (n == "dt2D")
      dt2D = XmlToBool(v);
    else if (n == "dtr")
      dtr = XmlToBool(v);
    else if (n == "del1")
      del1 = XmlToBool(v);
    else if (n == "del2")
      del2 = XmlToBool(v);
    else if (n == "r1")
      r1.assign(v);
    else if (n == "r2")
      r2.assign(v);
    else
      UnknownAttribute(r, i);
  }
}

// ---- TCT_Cell ----

void TCT_Cell::Reset() {
  // Clearing the Assigned flags is what lets CellEnded tell whether this cell, and not an earlier
  // one, had an f or is child.
  hasReference = validReference = false;
  style = 0;
  type = ctNumber;
  value.clear();
  formula.ClearAssigned();
  inlineString.ClearAssigned();
}

TXmlBase* TCT_Cell::HandleElement(TXmlDriver& r) {
  const std::string_view n = r.LocalName();
  // Any child whose local name begins with v, with or without a prefix, is read as the value; the
  // cell itself stays the handler.
  if (!n.empty() && n[0] == 'v') {
    value.assign(r.Text());
    return this;
  }
  if (!r.HasPrefix()) {
    if (n == "f") {
      // Reset comes first so the formula keeps nothing of an earlier cell; the text is taken here,
      // while t, ref and si come through TCT_CellFormula::AssignAttributes.
      formula.Reset();
      formula.SetAssigned();
      formula.text.assign(r.Text());
      return &formula;
    }
    if (n == "is") {
      // The inline string is returned empty and marked, so CellEnded reads its text only for a
      // cell that had an is element.
      inlineString.Reset();
      inlineString.SetAssigned();
      return &inlineString;
    }
  }
  return UnknownElement(r);
}

bool TCT_Cell::AssignAttribute(char name, std::string_view value) {
  switch (name) {
    case 'r':
      hasReference = true;
      // hasReference is set even when the reference does not parse; CellEnded then drops the cell
      // instead of placing it after the previous one.
      validReference = ParseCellReference(value, col, row);
      return true;
    case 's':
      style = StyleValue(value);
      return true;
    case 't':
      type = CellType(value);
      return true;
    default:
      return false;
  }
}

void TCT_Cell::AssignAttributes(TXmlDriver& r) {
  auto& a = r.Attributes();
  for (int i = 0; i < a.Count(); ++i) {
    const std::string_view n = a.Name(i);
    // The names cm, vm and ph are accepted and not kept; any other name, including one-letter
    // names other than r, s and t, goes to UnknownAttribute.
    if (n.size() == 1) {
      if (AssignAttribute(n[0], a.Value(i))) continue;
    } else if (n == "cm" || n == "vm" || n == "ph") {
      continue;
    }
    UnknownAttribute(r, i);
  }
}

// ---- TCT_Row ----

void TCT_Row::Reset() {
  r = 0;
  s = 0;
  customFormat = hidden = customHeight = collapsed = thickTop = thickBot = ph = false;
  ht = 0;
  outlineLevel = 0;
}

TXmlBase* TCT_Row::HandleElement(TXmlDriver& reader) {
  const std::string_view n = reader.LocalName();
  if (!n.empty() && n[0] == 'c') {
    cell.Reset();
    cell.SetAssigned();
    return &cell;
  }
  return UnknownElement(reader);
}

void TCT_Row::AssignAttributes(TXmlDriver& reader) {
  auto& a = reader.Attributes();
  for (int i = 0; i < a.Count(); ++i) {
    const std::string_view n = a.Name(i);
    const std::string_view v = a.Value(i);
    if (n == "r") {
      const int32_t value = XmlToInt(v, 0);
      // A row number that is zero, negative or not a number leaves r at 0, which RowEnded treats
      // as absent.
      r = value > 0 ? value : 0;
    } else if (n == "s") {
      s = StyleValue(v);
    } else if (n == "spans") {
    } else if (n == "ht") {
      ht = XmlToFloat(v);
    } else if (n == "customHeight") {
      customHeight = XmlToBool(v);
    } else if (n == "customFormat") {
      customFormat = XmlToBool(v);
    } else if (n == "hidden") {
      hidden = XmlToBool(v);
    } else if (n == "outlineLevel") {
      outlineLevel = XmlToInt(v);
    } else if (n == "collapsed") {
      collapsed = XmlToBool(v);
    } else if (n == "thickTop") {
      thickTop = XmlToBool(v);
    } else if (n == "thickBot") {
      thickBot = XmlToBool(v);
    } else if (n == "ph") {
      ph = XmlToBool(v);
    } else {
      UnknownAttribute(reader, i);
    }
  }
}

void TCT_Row::ChildEnded(TXmlDriver&) {
  // ChildEnded runs for every child, so clearing the flag keeps a cell that was already handed
  // over from being handed over again when some other child ends.
  if (cell.Assigned() && callback_) callback_(user_, cell);
  cell.ClearAssigned();
}

namespace {

bool StartsWith(const char* p, const char* end, std::string_view text) {
  return static_cast<size_t>(end - p) >= text.size() &&
         std::memcmp(p, text.data(), text.size()) == 0;
}

}  // namespace

// Nearly every cell a writer puts into a sheet has one shape: <c> with attributes among r, s and
// t, and either no content or one <v> with the value. Such cells are read here straight from the
// chunk, without an event per tag, and handed to the callback exactly as the events would have
// filled the cell. Anything else stops the loop where it begins and goes the way of the events: a
// formula, an inline string, another attribute, a reference (&...;) in a value, a CDATA section,
// a cell that the chunk does not hold to its end tag.
size_t TCT_Row::ReadChildrenRaw(TXmlDriver&, const char* chunk, size_t at, size_t length) {
  // Returns the offset of the first unconsumed byte, which is the start of the cell that broke the
  // shape or of whatever follows the last plain cell. For example, <c r="B2" s="3"><v>7</v></c>
  // gets its column and row from B2, style 3 and value 7, goes to the callback, and at moves past
  // </c>.
  const char* const end = chunk + length;
  for (;;) {
    const char* p = chunk + at;
    // Four bytes is the shortest possible cell, <c/>. The byte after <c must end the name, so an
    // element such as <col is left to the events.
    if (end - p < 4 || p[0] != '<' || p[1] != 'c') return at;
    p += 2;
    if (!IsXmlSpace(*p) && *p != '>' && *p != '/') return at;
    // A cell abandoned halfway is reset again by HandleElement when the events take it over.
    cell.Reset();
    bool empty = false;
    for (;;) {
      while (p < end && IsXmlSpace(*p)) ++p;
      if (p == end) return at;
      if (*p == '>') {
        ++p;
        break;
      }
      if (*p == '/') {
        if (end - p < 2 || p[1] != '>') return at;
        p += 2;
        empty = true;
        break;
      }
      // An attribute must be one letter followed by =" so single quotes, longer names and names
      // with no value all stop the loop.
      if (end - p < 4 || p[1] != '=' || p[2] != '"') return at;
      const char* quote = FindXmlByte(p + 3, end, '"');
      if (!quote) return at;
      const std::string_view value(p + 3, static_cast<size_t>(quote - p - 3));
      // A & would need entities decoded, and a letter other than r, s or t makes AssignAttribute
      // return false; either case stops the loop.
      if (value.find('&') != std::string_view::npos || !cell.AssignAttribute(p[0], value))
        return at;
      p = quote + 1;
      if (p == end || (!IsXmlSpace(*p) && *p != '>' && *p != '/')) return at;
    }
    if (!empty) {
      if (StartsWith(p, end, "<v>")) {
        const char* text = p + 3;
        // The first < after <v> must open </v>, which leaves CDATA and nested markup to the
        // events.
        const char* lt = FindXmlByte(text, end, '<');
        if (!lt || !StartsWith(lt, end, "</v>")) return at;
        const std::string_view value(text, static_cast<size_t>(lt - text));
        if (value.find('&') != std::string_view::npos) return at;
        cell.value.assign(value);
        p = lt + 4;
      }
      if (!StartsWith(p, end, "</c>")) return at;
      p += 4;
    }
    if (callback_) callback_(user_, cell);
    at = static_cast<size_t>(p - chunk);
  }
}

// ---- TCT_SheetData ----

TXmlBase* TCT_SheetData::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix() && reader.LocalName() == "row") {
    row.Reset();
    row.SetAssigned();
    return &row;
  }
  return UnknownElement(reader);
}

void TCT_SheetData::ChildEnded(TXmlDriver&) {
  // A row reaches its callback only after all its cells have reached theirs, so RowEnded can see
  // the positions its cells took.
  if (row.Assigned() && callback_) callback_(user_, row);
  row.ClearAssigned();
}

// ---- TRelationshipReference ----

void TRelationshipReference::AssignAttributes(TXmlDriver& reader) {
  std::string_view id;
  // The attribute is looked up by the literal name r:id. Each element that has it adds one id, so
  // repeated elements add repeated ids.
  if (reader.Attributes().Find("r:id", id)) ids_.emplace_back(id);
}

// ---- TCT_Worksheet ----

TCT_Worksheet::TCT_Worksheet()
    : dimension_(*this),
      drawing_(drawings),
      legacyDrawing_(legacyDrawings),
      tableParts_(tableParts) {}

TXmlBase* TCT_Worksheet::HandleElement(TXmlDriver& r) {
  if (!r.HasPrefix()) {
    const std::string_view n = r.LocalName();
    if (n == "sheetData") return &sheetData;
    if (n == "dimension") {
      // hasDimension is set as soon as the element starts. dimensionRef is cleared, so a later
      // dimension without a ref leaves it empty instead of keeping an earlier value.
      hasDimension = true;
      dimensionRef.clear();
      return &dimension_;
    }
    if (n == "drawing") return &drawing_;
    if (n == "legacyDrawing") return &legacyDrawing_;
    if (n == "tableParts") return &tableParts_;
    if (IsOtherWorksheetChild(n)) return &skip_;
  }
  return UnknownElement(r);
}

void TCT_Worksheet::TDimension::AssignAttributes(TXmlDriver& reader) {
  // The ref is taken only as the element's first attribute.
  auto& a = reader.Attributes();
  if (a.Count() > 0 && a.Name(0) == "ref") owner_.dimensionRef.assign(a.Value(0));
}

TXmlBase* TCT_Worksheet::TTableParts::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix() && reader.LocalName() == "tablePart") return &part_;
  return UnknownElement(reader);
}

}  // namespace vantrel
