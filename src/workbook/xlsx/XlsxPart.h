#pragma once
// Loading one SpreadsheetML part through element objects, and the pieces every part shares: the
// document root, colours and font properties.

#include <memory>
#include <string_view>

#include "workbook/Stream.h"
#include "workbook/StyleSheet.h"
#include "workbook/xlsx/XmlReader.h"

namespace vantrel {

class TXLSErrorManager;

// Parses `stream` with `root` current. Elements whose prefix is bound to the SpreadsheetML
// namespace read as unprefixed. Unknown elements and attributes never stop the read (they are the
// error manager's warning 2001, which it drops).
void LoadXlsxPart(TReadStream& stream, TXmlBase& root);

// Parses a part whose content nothing keeps (none when `stream` is null): it must be well enough
// formed to parse.
void ReadOver(std::unique_ptr<TReadStream> stream);

// The document root of a SpreadsheetML part: takes the one document element the part is read for;
// the schema's other document elements are skipped, anything else is reported.
class TXlsxDocumentRoot final : public TXmlBase {
 public:
  TXlsxDocumentRoot(std::string_view element, TXmlBase& object)
      : element_(element), object_(object) {}
  TXmlBase* HandleElement(TXmlDriver& reader) override;

 private:
  std::string_view element_;
  TXmlBase& object_;
  TXmlSkip skip_;
};

// A colour element's attributes: auto, indexed, rgb, theme, tint.
TXLSColor ReadColor(TXmlDriver& reader);

// The properties of a font (a font of the style sheet, or the properties of a rich-text run,
// which name the typeface "rFont" instead of "name"): b, i, strike, condense, extend, outline,
// shadow, u, vertAlign, sz, color, name, family, charset, scheme.
class TCT_Font final : public TXmlBase {
 public:
  explicit TCT_Font(bool runProperties) : runProperties_(runProperties) {}
  void Reset() {
    font = TXLSFont();
    property_ = 0;
  }
  TXmlBase* HandleElement(TXmlDriver& reader) override;
  void AssignAttributes(TXmlDriver& reader) override;

  TXLSFont font;

 private:
  bool runProperties_;
  int property_ = 0;  // the child element whose attributes come next
};

}  // namespace vantrel
