// The XML scanner with the element driver. The bytes are parsed twice on their own: once by a
// probe that asks every element for everything the element objects ever ask (names, hashes, text,
// attributes and their conversions, namespace bindings) with an error handler installed, once
// without a handler. Then they take the place of each XML part of a small package (worksheet,
// shared strings, styles, workbook, relationships, content types) and go through the element
// objects of the .xlsx reader.

#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "tests/workbook/xlsx/ZipBuilder.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/XmlReader.h"
#include "workbook/xlsx/XmlValues.h"

namespace {

using vantrel::TXmlBase;
using vantrel::TXmlDriver;
using vantrel::TXmlErrors;

class TProbe final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    (void)r.QualifiedName();
    (void)r.SumHash();
    (void)r.SecondHash();
    (void)r.NamespaceOf(r.Prefix());
    if (r.HasText()) (void)vantrel::XmlToFloat(r.Text());
    // Elements starting with "u" are unknown: their content stays with this object.
    if (!r.LocalName().empty() && r.LocalName()[0] == 'u') return UnknownElement(r);
    if (!next_) next_ = new TProbe();
    return next_;
  }
  void AssignAttributes(TXmlDriver& r) override {
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      (void)a.SumHash(i);
      (void)a.SecondHash(i);
      const std::string_view v = a.Value(i);
      (void)vantrel::XmlToInt(v);
      (void)vantrel::XmlToUInt(v);
      (void)vantrel::XmlToBool(v);
      (void)vantrel::XmlToEnum(v, {"a", "b"});
      if (a.Name(i).size() == 1) UnknownAttribute(r, i);
    }
  }
  ~TProbe() override { delete next_; }

 private:
  // Children are made on demand, one per depth, and live with their parent.
  TProbe* next_ = nullptr;
};

void Ignore(void*, TXmlErrors::TKind, std::string_view, int) {}

// A refusal must say what is wrong, like every other refusal of the readers.
void Refused(const vantrel::EXLSError& e) {
  if (std::string_view(e.what()).empty()) __builtin_trap();
}

void Probe(const std::string& xml, bool handler) {
  vantrel::TMemoryStream stream(xml.data(), xml.size());
  TXmlErrors errors;
  if (handler) errors.SetHandler(&Ignore, nullptr);
  TProbe root;
  TXmlDriver driver(errors, root);
  driver.SetMainNamespace(vantrel::kSpreadsheetMLNamespace);
  try {
    driver.Load(stream);
  } catch (const vantrel::EXLSError& e) {
    Refused(e);
  }
}

void ReadPackage(const std::string& bytes) {
  vantrel::TMemoryStream stream(bytes.data(), bytes.size());
  vantrel::TXLSReader reader;
  try {
    reader.ReadStream(stream);
  } catch (const vantrel::EXLSError& e) {
    Refused(e);
    return;
  }
  for (int i = 0; i < reader.SheetCount(); ++i) {
    const vantrel::TXLSWorksheet& sheet = reader.Sheets(i);
    const int rows = sheet.LastRow() < 64 ? sheet.LastRow() : 64;
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c < 16; ++c) (void)sheet.AsString(c, r);
  }
}

}  // namespace

VANTREL_FUZZ_TARGET(data, size) {
  using vantrel::test::TXlsxBuilder;
  const std::string xml(reinterpret_cast<const char*>(data), size);
  Probe(xml, true);
  Probe(xml, false);

  const std::string sheet =
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>";
  const std::string strings = "<si><t>x</t></si>";
  // As the worksheet part.
  ReadPackage(TXlsxBuilder().Sheet("S", "").Part("xl/worksheets/sheet1.xml", xml).Build());
  // As the shared strings, then as the styles, of a sheet that uses them.
  ReadPackage(
      TXlsxBuilder().SharedStrings("").Part("xl/sharedStrings.xml", xml).Sheet("S", sheet).Build());
  ReadPackage(TXlsxBuilder()
                  .Part("xl/styles.xml", xml)
                  .WorkbookRel(TXlsxBuilder::Rel("rId3", "styles", "styles.xml"))
                  .SharedStrings(strings)
                  .Sheet("S", sheet)
                  .Build());
  // As the workbook part, the workbook's relationships and the content types.
  ReadPackage(TXlsxBuilder().Sheet("S", sheet).Part("xl/workbook.xml", xml).Build());
  ReadPackage(TXlsxBuilder().Sheet("S", sheet).Part("xl/_rels/workbook.xml.rels", xml).Build());
  ReadPackage(TXlsxBuilder().Sheet("S", sheet).Part("[Content_Types].xml", xml).Build());
}
