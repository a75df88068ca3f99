/*
 * Reads a batch import template from its bytes into a TEInvoiceTemplate. For each of the two
 * sheets to fill, it keeps a header-to-column map, column styles, drop-down lists and the raw
 * worksheet XML, plus the version stamp and the optional sheets the file lacks. The bytes are read
 * twice: by TXLSReader for cell values and by the OPC package for parts. TWorkbookPartScan gives
 * sheet relationship ids and defined names, TWorksheetPartScan gives styles and validations, and
 * TListResolver turns validation formulas into values. Any problem that makes the file unusable is
 * thrown as ETemplateError, and missing sheets and headers are gathered into one message.
 */
#include "invoicefile/EInvoiceTemplate.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

#include "base/FileIO.h"
#include "base/TrimText.h"
#include "invoicefile/EInvoiceColumns.h"
#include "invoicefile/EInvoiceWorkbook.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/CellReference.h"
#include "workbook/xlsx/OpcPackage.h"
#include "workbook/xlsx/XmlReader.h"

namespace vantrel {
namespace {

// Most cells a drop-down list range is read from; a list over a whole column stops at the
// sheet's last row anyway.
constexpr int64_t kMaxListCells = 1 << 20;
// Defined names may name other defined names; a loop must end.
constexpr int kMaxNameDepth = 4;

// One definedName of the workbook part; `formula` is its text, such as "sfzjlx!$A$1:$A$6".
struct TDefinedName {
  std::string name;
  int localSheet = -1;  // the sheet (from 0) the name belongs to; -1 for the whole workbook
  std::string formula;
};

// A sheet element: its name and the relationship id that leads from the workbook part to its
// worksheet part.
struct TSheetListing {
  std::string name;
  std::string relationshipId;
};

// The workbook part: the sheets in their order with their relationship ids, and the defined names.
class TWorkbookPartScan final : public TXmlScanner {
 public:
  std::vector<TSheetListing> sheets;
  std::vector<TDefinedName> names;

 protected:
  void ElementStart() override {
    // Elements with a namespace prefix are ignored; only the plain sheet and definedName elements
    // are taken.
    if (HasPrefix()) return;
    const std::string_view local = LocalName();
    std::string_view value;
    if (local == "sheet") {
      TSheetListing& s = sheets.emplace_back();
      if (Attributes().Find("name", value)) s.name = value;
      if (Attributes().Find("r:id", value)) s.relationshipId = value;
    } else if (local == "definedName") {
      TDefinedName& d = names.emplace_back();
      if (Attributes().Find("name", value)) d.name = value;
      // localSheetId counts sheets from 0 in workbook order, the same order as `sheets`. That lets
      // ReadFilledSheet pass its listing index as the sheet for name lookups.
      if (Attributes().Find("localSheetId", value))
        d.localSheet = std::atoi(std::string(value).c_str());
      if (HasText()) d.formula = Text();
    }
  }
};

struct TValidation {
  std::string type;
  std::string sqref;
  std::string formula;
};

// A col element: the 1-based column range min..max and its style index, which stays -1 when the
// element names no style.
struct TColumnStyle {
  int min = 0, max = 0, style = -1;
};

// A worksheet part: the column styles and the data validations, both the plain ones and those
// in the x14 extension (whose formula and area are elements of their own).
class TWorksheetPartScan final : public TXmlScanner {
 public:
  std::vector<TColumnStyle> cols;
  std::vector<TValidation> validations;

 protected:
  void ElementStart() override {
    const std::string_view local = LocalName();
    std::string_view value;
    // Only plain col elements are taken. dataValidation, formula1, f and sqref are taken with or
    // without a prefix, so the extension's validations, with their nested formula and area
    // elements, land in the same list.
    if (local == "col" && !HasPrefix()) {
      TColumnStyle& c = cols.emplace_back();
      if (Attributes().Find("min", value)) c.min = std::atoi(std::string(value).c_str());
      if (Attributes().Find("max", value)) c.max = std::atoi(std::string(value).c_str());
      if (Attributes().Find("style", value)) c.style = std::atoi(std::string(value).c_str());
    } else if (local == "dataValidation") {
      TValidation& v = validations.emplace_back();
      if (Attributes().Find("type", value)) v.type = value;
      if (Attributes().Find("sqref", value)) v.sqref = value;
    } else if (local == "formula1") {
      // inFormula1_ makes an f element count only inside formula1, not inside other elements such
      // as formula2.
      inFormula1_ = true;
      // Both forms attach to the last dataValidation seen, so each formula must follow its own
      // dataValidation start.
      if (HasText() && !validations.empty()) validations.back().formula = TrimView(Text());
    } else if (local == "f" && inFormula1_ && HasText() && !validations.empty()) {
      validations.back().formula = TrimView(Text());
    } else if (local == "sqref" && HasText() && !validations.empty()) {
      // An sqref element replaces the attribute value; the extension form keeps its area there.
      validations.back().sqref = Text();
    }
  }
  void ElementEnd() override {
    // Cleared at the end of formula1, so a later f outside it is ignored.
    if (LocalName() == "formula1") inFormula1_ = false;
  }

 private:
  bool inFormula1_ = false;
};

// Reads one archive member whole. It first reads as many bytes as the declared Size and shrinks
// the buffer to what ReadFully delivered, then reads any rest in 4096-byte chunks until Read
// returns 0.
std::string ReadMember(TXLSZipArchive& archive, const std::string& name) {
  auto stream = archive.OpenFile(name);
  std::string bytes(static_cast<size_t>(stream->Size()), '\0');
  bytes.resize(stream->ReadFully(bytes.data(), bytes.size()));
  // A member whose declared size is short gives the rest too.
  char buffer[4096];
  for (size_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

// ASCII letters compare without case and every other byte exactly, so defined name "List" matches
// "LIST"; the lengths must be equal.
bool SameAsciiTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Everything needed to turn a list formula into its values.
class TListResolver {
 public:
  TListResolver(const TXLSReader& reader, const std::vector<TDefinedName>& names)
      : reader_(reader), names_(names) {}

  // The values of a list formula on sheet `sheetIndex`: "\"是,否\"", "sfzjlx!$A$1:$A$6",
  // "'a b'!$A$1:$A$3" or a defined name standing for one of them; nullopt for anything else
  // (a formula such as INDIRECT that only the spreadsheet program can work out).
  std::optional<std::vector<std::string>> Resolve(std::string_view formula, int sheetIndex,
                                                  int depth = 0) const {
    formula = TrimView(formula);
    // A leading = is dropped, so "=\"是,否\"" is read as an inline list.
    if (!formula.empty() && formula.front() == '=') formula = TrimView(formula.substr(1));
    if (formula.empty()) return std::nullopt;
    if (formula.front() == '"') return InlineList(formula);
    // The last ! splits the sheet from the area, so a quoted sheet name that contains ! stays
    // whole in the sheet part.
    if (const size_t bang = formula.rfind('!'); bang != std::string_view::npos)
      return Range(formula.substr(0, bang), formula.substr(bang + 1));
    // Only name lookups recurse, and depth counts them. A chain of more than four names, or a name
    // that loops, gives nullopt.
    if (depth >= kMaxNameDepth) return std::nullopt;
    const TDefinedName* found = nullptr;
    // A name local to this sheet wins over a workbook-wide one of the same name. The first
    // workbook-wide match is kept only until a local one turns up.
    for (const auto& n : names_) {
      if (!SameAsciiTextIgnoringCase(n.name, formula)) continue;
      if (n.localSheet == sheetIndex) {
        found = &n;
        break;
      }
      if (n.localSheet == -1 && !found) found = &n;
    }
    if (!found) return std::nullopt;
    return Resolve(found->formula, sheetIndex, depth + 1);
  }

 private:
  // Splits the text between the quotes at every comma and trims each part, e.g. "\"是, 否\"" gives 是
  // and 否. Empty parts are kept, so "\"\"" gives one empty value.
  static std::vector<std::string> InlineList(std::string_view formula) {
    std::string_view body = formula.substr(1);
    if (!body.empty() && body.back() == '"') body.remove_suffix(1);
    std::vector<std::string> values;
    for (size_t start = 0;;) {
      // When no comma is left, comma - start still reaches past the end, so substr takes the rest
      // of the text.
      const size_t comma = body.find(',', start);
      values.emplace_back(TrimView(body.substr(start, comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return values;
  }

  std::optional<std::vector<std::string>> Range(std::string_view sheet,
                                                std::string_view area) const {
    std::string name;
    // A quoted sheet name loses its outer quotes, and each doubled quote collapses to one:
    // 'O''Neil' becomes O'Neil.
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      for (size_t i = 0; i < sheet.size(); ++i) {
        name.push_back(sheet[i]);
        if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
      }
    } else {
      name = sheet;
    }
    TCellArea cells;
    if (!ParseArea(area, cells)) return std::nullopt;
    for (int i = 0; i < reader_.SheetCount(); ++i) {
      const TXLSWorksheet& ws = reader_.Sheets(i);
      if (ws.Name() != name) continue;
      // The area is clipped to the sheet's used range. An area wholly outside the used rows makes
      // the loops run zero times and gives an empty list.
      const int lastRow = std::min(cells.lastRow, ws.LastRow());
      const int lastCol = std::min(cells.lastCol, ws.LastCol());
      // The product is taken in 64 bits so a huge area cannot overflow int before the comparison.
      if (int64_t(lastRow - cells.firstRow + 1) * (lastCol - cells.firstCol + 1) > kMaxListCells)
        return std::nullopt;
      std::vector<std::string> values;
      for (int r = cells.firstRow; r <= lastRow; ++r)
        for (int c = cells.firstCol; c <= lastCol; ++c) {
          std::string text = ws.AsString(c, r);
          // Blank cells are left out of the list.
          if (!text.empty()) values.push_back(std::move(text));
        }
      return values;
    }
    // A sheet name the workbook lacks gives nullopt, and ReadFilledSheet then makes no list check
    // for that validation.
    return std::nullopt;
  }

  const TXLSReader& reader_;
  const std::vector<TDefinedName>& names_;
};

const TXLSWorksheet* FindSheet(const TXLSReader& reader, std::string_view name) {
  for (int i = 0; i < reader.SheetCount(); ++i)
    if (reader.Sheets(i).Name() == name) return &reader.Sheets(i);
  return nullptr;
}

// The position of a sheet in the workbook part's listing, which is the index localSheetId uses; -1
// when the sheet is not listed.
int ListingIndex(const std::vector<TSheetListing>& sheets, std::string_view name) {
  for (size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i].name == name) return static_cast<int>(i);
  return -1;
}

// Fills one sheet to be filled from the reader's cells, the package and the worksheet part;
// adds to `missing` every header it lacks.
void ReadFilledSheet(TTemplateSheet& sheet, const TXLSWorksheet& cells, TOPC_XLSX& package,
                     const std::vector<TSheetListing>& sheets, const TListResolver& lists,
                     std::span<const std::string_view> headers, std::vector<std::string>& missing) {
  sheet.name = cells.Name();
  for (int c = 0; c <= cells.LastCol(); ++c) {
    // Headers come from row 3 (index 2) and are normalized, so "*数 量" and "数量" map to the same
    // column.
    const std::string header = NormalizedHeader(cells.AsString(c, 2));
    if (!header.empty()) sheet.columns.emplace(header, c);  // the first of equal headers wins
  }
  std::string absent;
  for (const std::string_view h : headers)
    if (sheet.Column(h) < 0) absent += (absent.empty() ? "“" : "、“") + std::string(h) + "”";
  if (!absent.empty()) missing.push_back("工作表“" + sheet.name + "”第3行的列标题" + absent);

  const int index = ListingIndex(sheets, sheet.name);
  // The worksheet part is reached through the workbook's relationship with the sheet's id. A sheet
  // the reader saw but the listing lacks, or whose part cannot be found, throws.
  TOPCItem* item = index < 0 ? nullptr
                             : package.ChildById(package.Workbook(), rel::kWorksheet,
                                                 sheets[static_cast<size_t>(index)].relationshipId);
  if (!item) throw ETemplateError("导入模板的工作表“" + sheet.name + "”无法读取。");
  sheet.partName = item->PartName();
  sheet.xml = ReadMember(package.Archive(), sheet.partName);
  try {
    FillWorksheetXml(sheet.xml, {}, {});  // a part the writer cannot fill is found out now
  } catch (const EVantrelError& e) {
    throw ETemplateError("导入模板的工作表“" + sheet.name + "”无法填写：" + e.what());
  }

  TWorksheetPartScan scan;
  scan.SetMainNamespace(kSpreadsheetMLNamespace);
  TMemoryStream xml(sheet.xml.data(), sheet.xml.size());
  scan.Parse(xml);
  // columnStyles has one entry per used column, counted from 0, and holds -1 where no col element
  // gives a style.
  const int columnCount = std::max(cells.LastCol() + 1, 0);
  sheet.columnStyles.assign(static_cast<size_t>(columnCount), -1);
  // col ranges are 1-based and clipped to the used columns: min 2, max 16384 on a sheet with 12
  // used columns sets entries 1 to 11.
  for (const auto& c : scan.cols)
    for (int col = std::max(c.min, 1); col <= std::min(c.max, columnCount); ++col)
      sheet.columnStyles[static_cast<size_t>(col - 1)] = c.style;
  // Only list validations whose formula resolves take part. Others, such as INDIRECT lists, leave
  // their columns unchecked.
  for (const auto& v : scan.validations) {
    if (v.type != "list") continue;
    const auto values = lists.Resolve(v.formula, index);
    if (!values) continue;
    std::string_view rest = v.sqref;
    // sqref holds areas separated by spaces, and each one is applied on its own.
    while (!rest.empty()) {
      const size_t blank = rest.find(' ');
      const std::string_view ref = rest.substr(0, blank);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
      TCellArea area;
      // Read with rows counted from 0, an area with lastRow below 3 ends before the data rows that
      // start at sheet row 4, so it is skipped.
      if (ref.empty() || !ParseArea(ref, area) || area.lastRow < 3) continue;
      // emplace keeps the first list given to a column; columns beyond the used range are ignored.
      for (int col = area.firstCol; col <= area.lastCol && col < columnCount; ++col)
        sheet.lists.emplace(col, *values);
    }
  }
}

// Digits of the date in a stamp such as "pt:20260401"; -1 when there are none.
long long VersionNumber(std::string_view version) {
  // Takes the part after the last colon: "pt:20260401" gives 20260401. A non-digit, or more than
  // 12 digits, gives -1, which also keeps atoll within range.
  const size_t colon = version.rfind(':');
  const std::string_view digits =
      TrimView(version.substr(colon == std::string_view::npos ? 0 : colon + 1));
  if (digits.empty() || digits.size() > 12 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::atoll(std::string(digits).c_str());
}

}  // namespace

int TTemplateSheet::Column(std::string_view header) const {
  const auto it = columns.find(header);
  return it == columns.end() ? -1 : it->second;
}

// A column outside the used range gives -1, the same as a column with no style.
int TTemplateSheet::Style(int col) const {
  return col >= 0 && col < static_cast<int>(columnStyles.size())
             ? columnStyles[static_cast<size_t>(col)]
             : -1;
}

const std::vector<std::string>* TTemplateSheet::List(int col) const {
  const auto it = lists.find(col);
  return it == lists.end() ? nullptr : &it->second;
}

// Drops every byte up to and including the ASCII space (controls, tabs, line breaks), the
// full-width blank and the no-break space, then any leading asterisks in ASCII or full width. For
// example, "＊购买方\n名称" becomes "购买方名称". UTF-8 multibyte sequences use only bytes of 0x80 and above,
// so the first test never cuts into them.
std::string NormalizedHeader(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ') continue;
    // Both blanks are compared as UTF-8 byte sequences, three bytes for the full-width one and two
    // for the no-break space, and the index skips the rest of each.
    if (text.substr(i, 3) == "\u3000") {  // full-width blank
      i += 2;
      continue;
    }
    if (text.substr(i, 2) == "\u00A0") {  // no-break space
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  // A required column's header may be marked with an asterisk.
  while (!out.empty() && (out.front() == '*' || out.starts_with("＊")))
    out.erase(0, out.front() == '*' ? 1 : std::string_view("＊").size());
  return out;
}

TEInvoiceTemplate ReadEInvoiceTemplate(std::string bytes) {
  TEInvoiceTemplate tpl;
  tpl.bytes = std::move(bytes);
  TXLSReader reader;
  TOPC_XLSX package;
  TWorkbookPartScan workbook;
  // Two streams over the same bytes, so the reader and the package can each read from the start.
  TMemoryStream readerStream(tpl.bytes.data(), tpl.bytes.size());
  TMemoryStream packageStream(tpl.bytes.data(), tpl.bytes.size());
  try {
    reader.ReadStream(readerStream);
    package.Open(packageStream);
    workbook.SetMainNamespace(kSpreadsheetMLNamespace);
    auto part = package.OpenData(package.Workbook());
    // Without a workbook part the listing stays empty; ReadFilledSheet then cannot find the
    // sheets' parts and throws.
    if (part) workbook.Parse(*part);
  } catch (const std::exception& e) {
    // Any read error becomes an ETemplateError that carries the library's message.
    throw ETemplateError(std::string("无法读取所选的导入模板（") + e.what() +
                         "），请选择从电子发票服务平台下载的“批量开票-导入开票模板”（.xlsx）。");
  }

  std::vector<std::string> missing;
  // Sheets are found by exact name. The three required ones go into `missing`; the eight others go
  // only into missingOtherSheets, which leads to a warning but does not stop the export.
  const TXLSWorksheet* invoices = FindSheet(reader, einvoice::kInvoiceSheet);
  const TXLSWorksheet* lines = FindSheet(reader, einvoice::kLineSheet);
  const TXLSWorksheet* version = FindSheet(reader, einvoice::kVersionSheet);
  for (const auto& [sheet, name] : {std::pair{invoices, einvoice::kInvoiceSheet},
                                    {lines, einvoice::kLineSheet},
                                    {version, einvoice::kVersionSheet}})
    if (!sheet) missing.push_back("工作表“" + std::string(name) + "”");
  for (const std::string_view name : einvoice::kOtherSheets)
    if (!FindSheet(reader, name)) tpl.missingOtherSheets.emplace_back(name);

  try {
    const TListResolver lists(reader, workbook.names);
    if (invoices)
      ReadFilledSheet(tpl.invoices, *invoices, package, workbook.sheets, lists,
                      einvoice::kInvoiceHeaders, missing);
    if (lines)
      ReadFilledSheet(tpl.lines, *lines, package, workbook.sheets, lists, einvoice::kLineHeaders,
                      missing);
  } catch (const ETemplateError&) {
    throw;
  } catch (const std::exception& e) {
    throw ETemplateError(std::string("无法读取所选的导入模板（") + e.what() + "）。");
  }
  // All missing sheets and headers are reported in one message, so the person sees every gap at
  // once.
  if (!missing.empty()) {
    std::string message = "所选文件不是电子发票服务平台的批量开票导入模板，或模板已被改动，缺少：";
    for (const auto& m : missing) message += "\r\n" + m;
    message +=
        "\r\n\r\n请从电子发票服务平台【批量开具】页面下载“批量开票-导入开票模板”后重新选择。";
    throw ETemplateError(message);
  }
  // A4 is column 0, row index 3. `version` cannot be null here, because its absence would have
  // been added to `missing` and thrown above.
  tpl.version = TrimText(version->AsString(0, 3));
  return tpl;
}

TEInvoiceTemplate LoadEInvoiceTemplate(const std::string& path) {
  // An error reading the file itself comes from ReadFileContents and is not wrapped into
  // ETemplateError here.
  return ReadEInvoiceTemplate(ReadFileContents(path));
}

bool IsOutdatedTemplateVersion(std::string_view version) {
  // An unreadable stamp counts as outdated. "pt:20250101" is below 20260401 and so is outdated,
  // while an equal or newer stamp is not.
  const long long number = VersionNumber(version);
  return number < 0 || number < VersionNumber(einvoice::kNewestVersion);
}

std::string TemplateVersionWarning(const TEInvoiceTemplate& tpl) {
  if (!IsOutdatedTemplateVersion(tpl.version)) return {};
  const std::string newest(einvoice::kNewestVersion);
  const std::string advice =
      "电子发票服务平台会以“导入模板已更新”拒收按旧模板填写的文件，请从平台【批量开具】页面"
      "下载最新的“批量开票-导入开票模板”后重新选择。";
  // An unreadable stamp gets its own message, which quotes the cell's text; a readable older stamp
  // gets a message naming both versions.
  if (VersionNumber(tpl.version) < 0)
    return "无法识别导入模板的版本（excelVersion工作表A4单元格为“" + tpl.version +
           "”），Vantrel所知的最新版本是“" + newest + "”。" + advice;
  return "导入模板的版本是“" + tpl.version + "”，早于Vantrel所知的最新版本“" + newest + "”。" +
         advice;
}

}  // namespace vantrel
