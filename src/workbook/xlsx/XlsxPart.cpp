/*
 * Parses SpreadsheetML parts into element objects. LoadXlsxPart builds a driver around a fault
 * sink whose handler swallows each unknown element or attribute; the driver then hands each
 * element to the current object's HandleElement and its attributes to AssignAttributes.
 * TXlsxDocumentRoot sits at the top of a part and passes only the expected document element to the
 * caller's object. ReadColor and TCT_Font turn colour and font-property children into TXLSColor
 * and TXLSFont values for the style sheet and rich-text runs.
 */
#include "workbook/xlsx/XlsxPart.h"

#include "base/Format.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

// Faults found while parsing a part (unknown elements and attributes) are warning 2001 of the
// error manager, which drops that warning without counting it; so the handler only keeps the
// parse going, without formatting a message nobody reads.
void IgnorePartFault(void*, TXmlErrors::TKind, std::string_view, int) {}

// Each name is the document element of some SpreadsheetML part, so a part whose root is one of
// these but not the expected one is skipped whole rather than reported.
bool IsDocumentElement(std::string_view n) {
  return n == "sst" || n == "table" || n == "comments" || n == "workbook" || n == "worksheet" ||
         n == "styleSheet" || n == "chartsheet" || n == "dialogsheet";
}

enum TFontProperty {
  fpNone,
  fpBold,
  fpItalic,
  fpStrike,
  fpCondense,
  fpExtend,
  fpOutline,
  fpShadow,
  fpUnderline,
  fpVertAlign,
  fpSize,
  fpColor,
  fpName,
  fpFamily,
  fpCharset,
  fpScheme
};

}  // namespace

// The handler must be set before the driver is built. With a handler set, Report returns after
// calling it instead of throwing on an unknown element, so only markup errors and limits stop the
// parse.
void LoadXlsxPart(TReadStream& stream, TXmlBase& root) {
  TXmlErrors sink;
  sink.SetHandler(&IgnorePartFault, nullptr);
  TXmlDriver driver(sink, root);
  driver.SetMainNamespace(kSpreadsheetMLNamespace);
  driver.Load(stream);
}

// Parsing into a TXmlSkip root keeps nothing but still runs every check of the scanner (encoding,
// DOCTYPE, nesting, truncation), so a broken part still fails the read.
void ReadOver(std::unique_ptr<TReadStream> stream) {
  if (!stream) return;
  TXmlSkip root;
  LoadXlsxPart(*stream, root);
}

// A prefix still set here is not bound to the main namespace, because the scanner clears bound
// ones, so such an element is reported even when its local name matches. The matching element
// marks the object assigned.
TXmlBase* TXlsxDocumentRoot::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix()) {
    const std::string_view n = reader.LocalName();
    if (n == element_) {
      object_.SetAssigned();
      return &object_;
    }
    if (IsDocumentElement(n)) return &skip_;
  }
  return UnknownElement(reader);
}

// Attributes are taken in document order, and each of rgb, indexed, theme and auto overwrites
// kind, so the last one present decides; tint is kept apart and combines with any kind.
TXLSColor ReadColor(TXmlDriver& reader) {
  TXLSColor c;
  auto& a = reader.Attributes();
  for (int i = 0; i < a.Count(); ++i) {
    const std::string_view n = a.Name(i);
    const std::string_view v = a.Value(i);
    if (n == "rgb") {
      uint32_t argb = 0;
      // One to eight hex digits are accepted, shifted in from the right: "FF00FF00" gives
      // 0xFF00FF00, while "00FF00" gives 0x0000FF00 with a zero top byte. Any other byte clears
      // ok, and the rgb attribute is then ignored.
      bool ok = !v.empty() && v.size() <= 8;
      for (const char ch : v) {
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        if (d < 0) ok = false;
        argb = argb << 4 | static_cast<uint32_t>(d & 15);
      }
      if (ok) {
        c.kind = TXLSColor::ckRgb;
        c.value = argb;
      }
    } else if (n == "indexed") {
      c.kind = TXLSColor::ckIndexed;
      c.value = XmlToUInt(v);
    } else if (n == "theme") {
      c.kind = TXLSColor::ckTheme;
      c.value = XmlToUInt(v);
    } else if (n == "auto") {
      // auto sets the kind only when its value is true; a false value leaves whatever an earlier
      // attribute chose.
      if (XmlToBool(v)) c.kind = TXLSColor::ckAuto;
    } else if (n == "tint") {
      c.tint = XmlToFloat(v);
    }
  }
  return c;
}

TXmlBase* TCT_Font::HandleElement(TXmlDriver& reader) {
  const std::string_view n = reader.LocalName();
  // Cleared for every child so that an unknown child's attributes fall through to the switch's
  // default and change nothing.
  property_ = fpNone;
  // Flags are switched on here because the driver calls AssignAttributes only for a tag with
  // attributes, so <b/> never reaches it; a val attribute may then turn the flag off. u without
  // val means single. The typeface child is rFont for run properties and name otherwise.
  if (!reader.HasPrefix()) {
    // Boolean properties without a val attribute are on.
    if (n == "b")
      property_ = fpBold, font.bold = true;
    else if (n == "i")
      property_ = fpItalic, font.italic = true;
    else if (n == "strike")
      property_ = fpStrike, font.strikeOut = true;
    else if (n == "condense")
      property_ = fpCondense, font.condense = true;
    else if (n == "extend")
      property_ = fpExtend, font.extend = true;
    else if (n == "outline")
      property_ = fpOutline, font.outline = true;
    else if (n == "shadow")
      property_ = fpShadow, font.shadow = true;
    else if (n == "u")
      property_ = fpUnderline, font.underline = TXLSFont::ulSingle;
    else if (n == "vertAlign")
      property_ = fpVertAlign;
    else if (n == "sz")
      property_ = fpSize;
    else if (n == "color")
      property_ = fpColor;
    else if (n == (runProperties_ ? "rFont" : "name"))
      property_ = fpName;
    else if (n == "family")
      property_ = fpFamily;
    else if (n == "charset")
      property_ = fpCharset;
    else if (n == "scheme")
      property_ = fpScheme;
  }
  // Prefixed or unlisted children are reported, then read by this same object with no property
  // selected.
  if (property_ == fpNone) return UnknownElement(reader);
  return this;
}

// Called right after HandleElement for the same child, so property_ names that child.
void TCT_Font::AssignAttributes(TXmlDriver& reader) {
  // A colour child carries several attributes instead of val, so it is read whole.
  if (property_ == fpColor) {
    font.color = ReadColor(reader);
    return;
  }
  std::string_view v;
  // Without val, the value set by HandleElement stands: on for flags, single for u. sz, name and
  // the other properties keep their previous value.
  if (!reader.Attributes().Find("val", v)) return;
  switch (property_) {
    case fpBold:
      font.bold = XmlToBool(v, true);
      break;
    case fpItalic:
      font.italic = XmlToBool(v, true);
      break;
    case fpStrike:
      font.strikeOut = XmlToBool(v, true);
      break;
    case fpCondense:
      font.condense = XmlToBool(v, true);
      break;
    case fpExtend:
      font.extend = XmlToBool(v, true);
      break;
    case fpOutline:
      font.outline = XmlToBool(v, true);
      break;
    case fpShadow:
      font.shadow = XmlToBool(v, true);
      break;
    case fpUnderline: {
      // single double singleAccounting doubleAccounting none
      static constexpr uint8_t kOrder[] = {TXLSFont::ulSingle, TXLSFont::ulDouble,
                                           TXLSFont::ulSingleAccounting,
                                           TXLSFont::ulDoubleAccounting, TXLSFont::ulNone};
      // XmlToEnum yields the position in the name list, and kOrder turns that position into the
      // TXLSFont constant, so the two lists must stay in the same order.
      font.underline = kOrder[XmlToEnum(
          v, {"single", "double", "singleAccounting", "doubleAccounting", "none"})];
      break;
    }
    case fpVertAlign:
      // The list position itself is stored: baseline 0, superscript 1, subscript 2.
      font.script = static_cast<uint8_t>(XmlToEnum(v, {"baseline", "superscript", "subscript"}));
      break;
    case fpSize:
      font.size = XmlToFloat(v);
      break;
    case fpName:
      font.name = v;
      break;
    case fpFamily:
      font.family = XmlToInt(v);
      break;
    case fpCharset:
      font.charset = XmlToInt(v);
      break;
    case fpScheme:
      // As with vertAlign, the position is stored: none 0, major 1, minor 2.
      font.scheme = static_cast<uint8_t>(XmlToEnum(v, {"none", "major", "minor"}));
      break;
    default:
      break;
  }
}

}  // namespace vantrel
