#include "invoicefile/EInvoiceWorkbook.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "workbook/xlsx/CellReference.h"

namespace vantrel {
namespace {

// The filled sheets are deflated at level 1: their rows repeat the same markup, which the fastest
// level packs nearly as well as the default, at a fraction of the time (einvoice_bench).
constexpr zip_uint32_t kDeflateLevel = 1;

// ---- Finding elements in a worksheet part ----
//
// The part is a template written by a spreadsheet program: well formed, with <sheetData> holding
// only <row> elements that hold only <c> elements. Element names may carry a prefix (the same for
// all of them, as the writers that use one do); attribute values may hold ">" but never "<".

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool EndsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// One start tag: from its "<" to one past its ">".
struct TTag {
  size_t begin = std::string_view::npos;
  size_t end = 0;
  std::string_view prefix;  // without the ":"
  bool empty = false;       // "<x/>"
  bool Found() const { return begin != std::string_view::npos; }
};

// The ">" that ends the tag starting at `lt`, quotes respected; npos when the part ends first.
size_t TagEnd(std::string_view xml, size_t lt) {
  char quote = 0;
  for (size_t i = lt + 1; i < xml.size(); ++i) {
    const char c = xml[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The first start tag of an element named `local` (any prefix) in [from, to).
TTag FindStartTag(std::string_view xml, std::string_view local, size_t from, size_t to) {
  for (size_t pos = xml.find(local, from); pos != std::string_view::npos && pos < to;
       pos = xml.find(local, pos + 1)) {
    const size_t after = pos + local.size();
    if (after >= xml.size() || !EndsName(xml[after])) continue;
    size_t q = pos;
    bool prefixed = false;
    if (q > 0 && xml[q - 1] == ':') {
      prefixed = true;
      --q;
      while (q > 0 && IsNameChar(xml[q - 1])) --q;
    }
    if (q == 0 || xml[q - 1] != '<') continue;
    TTag tag;
    tag.begin = q - 1;
    if (prefixed) tag.prefix = xml.substr(q, pos - 1 - q);
    const size_t gt = TagEnd(xml, tag.begin);
    if (gt == std::string_view::npos) return {};
    tag.end = gt + 1;
    tag.empty = xml[gt - 1] == '/';
    return tag;
  }
  return {};
}

std::string QualifiedName(std::string_view prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// The raw value (between the quotes) of an attribute of a start tag; empty when absent.
std::string_view AttributeValue(std::string_view tag, std::string_view name) {
  for (size_t pos = tag.find(name); pos != std::string_view::npos; pos = tag.find(name, pos + 1)) {
    if (pos == 0 || !(tag[pos - 1] == ' ' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r' ||
                      tag[pos - 1] == '\n'))
      continue;
    size_t i = pos + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return {};
    return tag.substr(i + 1, close - i - 1);
  }
  return {};
}

// The start tag without the attribute `name` (and the blanks before it).
std::string WithoutAttribute(std::string_view tag, std::string_view name) {
  const std::string_view value = AttributeValue(tag, name);
  if (value.data() == nullptr) return std::string(tag);  // absent
  size_t start = tag.rfind(name, static_cast<size_t>(value.data() - tag.data()));
  while (start > 0 && (tag[start - 1] == ' ' || tag[start - 1] == '\t' || tag[start - 1] == '\r' ||
                       tag[start - 1] == '\n'))
    --start;
  const size_t stop = static_cast<size_t>(value.data() - tag.data()) + value.size() + 1;
  return std::string(tag.substr(0, start)) + std::string(tag.substr(stop));
}

// An element of the part (a row or a cell) and the position that orders it.
struct TElement {
  int position = 0;  // row number or column, from 0
  size_t begin = 0, end = 0;
  size_t tagEnd = 0;  // one past the ">" of its start tag
  bool empty = false;
};

// The elements named `local` in [from, to), each with the position its reference attribute
// gives (`reference` turns the attribute's text into it) or the one after the element before.
template <class TPosition>
std::vector<TElement> ListElements(std::string_view xml, std::string_view prefix,
                                   std::string_view local, size_t from, size_t to,
                                   TPosition reference) {
  std::vector<TElement> elements;
  const std::string endTag = "</" + QualifiedName(prefix, local) + ">";
  int next = 0;
  for (TTag tag = FindStartTag(xml, local, from, to); tag.Found() && tag.begin < to;
       tag = FindStartTag(xml, local, tag.end, to)) {
    if (tag.prefix != prefix) continue;
    TElement e;
    e.begin = tag.begin;
    e.tagEnd = tag.end;
    e.empty = tag.empty;
    e.end = tag.empty ? tag.end : xml.find(endTag, tag.end);
    if (e.end == std::string_view::npos || e.end > to)
      throw EVantrelError("导入模板的工作表内容不完整（<" + QualifiedName(prefix, local) +
                          "> 未结束）。");
    if (!tag.empty) e.end += endTag.size();
    const int given = reference(xml.substr(tag.begin, tag.end - tag.begin));
    e.position = given >= 0 ? given : next;
    next = e.position + 1;
    elements.push_back(e);
    tag.end = e.end;
  }
  return elements;
}

int RowNumber(std::string_view tag) {
  const std::string_view r = AttributeValue(tag, "r");
  int n = 0;
  if (r.empty() || r.size() > 7) return -1;
  for (const char c : r) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n - 1;
}

int CellColumn(std::string_view tag) {
  int col = -1, row = -1;
  return ParseCellReference(AttributeValue(tag, "r"), col, row) ? col : -1;
}

// ---- Writing cells ----

void AppendEscaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";  // a bare CR would read back as a line feed
        break;
      default:
        out.push_back(c);
    }
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void AppendCell(const TFilledCell& cell, int row, int style, std::string_view prefix,
                std::string& out) {
  const std::string c = QualifiedName(prefix, "c"), is = QualifiedName(prefix, "is"),
                    t = QualifiedName(prefix, "t");
  out += "<" + c + " r=\"" + CellReferenceText(cell.col, row) + "\"";
  if (style >= 0) out += " s=\"" + std::to_string(style) + "\"";
  out += " t=\"inlineStr\"><" + is + "><" + t;
  if (!cell.text.empty() && (IsBlank(cell.text.front()) || IsBlank(cell.text.back())))
    out += " xml:space=\"preserve\"";
  out += ">";
  AppendEscaped(cell.text, out);
  out += "</" + t + "></" + is + "></" + c + ">";
}

// The data row `row` (from 0): its cells in column order, merged with the cells of the template
// row it takes the place of (whose start tag it keeps, less the span).
void AppendRow(std::string_view xml, std::string_view prefix, const TFilledRow& data, int row,
               const TElement* templateRow, const std::vector<int>& columnStyles,
               std::string& out) {
  std::vector<const TFilledCell*> cells;
  for (const auto& c : data)
    if (!c.text.empty()) cells.push_back(&c);
  std::sort(cells.begin(), cells.end(),
            [](const TFilledCell* a, const TFilledCell* b) { return a->col < b->col; });
  std::vector<TElement> kept;
  if (templateRow) {
    std::string tag = WithoutAttribute(
        xml.substr(templateRow->begin, templateRow->tagEnd - templateRow->begin), "spans");
    if (templateRow->empty) {
      tag.erase(tag.size() - 2);  // "/>"
      while (!tag.empty() && IsBlank(tag.back())) tag.pop_back();
      tag += ">";
    }
    out += tag;
    if (!templateRow->empty)
      kept = ListElements(xml, prefix, "c", templateRow->tagEnd, templateRow->end, CellColumn);
  } else {
    out += "<" + QualifiedName(prefix, "row") + " r=\"" + std::to_string(row + 1) + "\">";
  }
  auto styleOf = [&](int col) {
    return col < static_cast<int>(columnStyles.size()) ? columnStyles[static_cast<size_t>(col)]
                                                       : -1;
  };
  size_t k = 0;
  for (const TFilledCell* cell : cells) {
    for (; k < kept.size() && kept[k].position < cell->col; ++k)
      out.append(xml.substr(kept[k].begin, kept[k].end - kept[k].begin));
    while (k < kept.size() && kept[k].position == cell->col) ++k;  // the data cell replaces it
    AppendCell(*cell, row, styleOf(cell->col), prefix, out);
  }
  for (; k < kept.size(); ++k) out.append(xml.substr(kept[k].begin, kept[k].end - kept[k].begin));
  out += "</" + QualifiedName(prefix, "row") + ">";
}

// ---- libzip ----

std::string ZipErrorText(zip_error_t* error) {
  return zip_error_strerror(error);
}

struct TZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TZipSourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

std::string FillWorksheetXml(std::string_view xml, const std::vector<TFilledRow>& rows,
                             const std::vector<int>& columnStyles) {
  const TTag sheetData = FindStartTag(xml, "sheetData", 0, xml.size());
  if (!sheetData.Found())
    throw EVantrelError("导入模板的工作表中找不到数据区（sheetData），无法填写。");
  const std::string_view prefix = sheetData.prefix;
  const std::string endTag = "</" + QualifiedName(prefix, "sheetData") + ">";
  size_t contentEnd = sheetData.end;
  if (!sheetData.empty) {
    contentEnd = xml.find(endTag, sheetData.end);
    if (contentEnd == std::string_view::npos)
      throw EVantrelError("导入模板的工作表内容不完整（<sheetData> 未结束）。");
  }
  const std::vector<TElement> templateRows =
      ListElements(xml, prefix, "row", sheetData.end, contentEnd, RowNumber);

  std::string out;
  out.reserve(xml.size() + rows.size() * 1024);
  if (sheetData.empty) {
    std::string_view tag = xml.substr(sheetData.begin, sheetData.end - sheetData.begin - 2);
    while (!tag.empty() && IsBlank(tag.back())) tag.remove_suffix(1);
    out.append(xml.substr(0, sheetData.begin));
    out.append(tag);
    out += ">";
  } else {
    out.append(xml.substr(0, sheetData.end));
  }
  const int firstRow = kFirstDataRow;
  const int lastRow = firstRow + static_cast<int>(rows.size()) - 1;
  size_t t = 0;
  auto copyRow = [&](const TElement& e) { out.append(xml.substr(e.begin, e.end - e.begin)); };
  for (; t < templateRows.size() && templateRows[t].position < firstRow; ++t)
    copyRow(templateRows[t]);
  for (int row = firstRow; row <= lastRow; ++row) {
    const TElement* taken = nullptr;
    for (; t < templateRows.size() && templateRows[t].position <= row; ++t) {
      if (templateRows[t].position == row)
        taken = &templateRows[t];  // the last of equal numbers, should a template repeat one
    }
    AppendRow(xml, prefix, rows[static_cast<size_t>(row - firstRow)], row, taken, columnStyles,
              out);
  }
  for (; t < templateRows.size(); ++t) copyRow(templateRows[t]);
  if (sheetData.empty) {
    out += endTag;
    out.append(xml.substr(sheetData.end));
  } else {
    out.append(xml.substr(contentEnd));
  }
  return out;
}

std::string BuildFilledWorkbook(const std::string& templateBytes,
                                const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // libzip writes the new archive into the buffer it reads from (it keeps the bytes before the
  // first replaced member where they are and writes over the rest), so it gets a copy of its own,
  // which it frees with the source.
  void* copy = std::malloc(std::max<size_t>(templateBytes.size(), 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, templateBytes.data(), templateBytes.size());
  std::unique_ptr<zip_source_t, TZipSourceFreer> source(
      zip_source_buffer_create(copy, templateBytes.size(), 1, &error));
  if (!source) {
    std::free(copy);
    throw EVantrelError("无法写入数电批量开票表：" + ZipErrorText(&error));
  }
  std::unique_ptr<zip_t, TZipArchiveCloser> archive(zip_open_from_source(source.get(), 0, &error));
  if (!archive) {
    const std::string reason = ZipErrorText(&error);
    zip_error_fini(&error);
    throw EVantrelError("无法读取导入模板的压缩包：" + reason);
  }
  zip_source_keep(source.get());  // the archive's reference; ours stays for reading back
  for (const auto& [name, bytes] : parts) {
    const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) throw EVantrelError("导入模板中找不到 " + name + "。");
    zip_source_t* replacement = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    if (!replacement ||
        zip_file_replace(archive.get(), static_cast<zip_uint64_t>(index), replacement, 0) < 0) {
      if (replacement) zip_source_free(replacement);
      throw EVantrelError("无法写入数电批量开票表：" + std::string(zip_strerror(archive.get())));
    }
    // ZIP_CM_DEFAULT (deflate): libzip 1.7 ignores the level when the method named is the one the
    // replaced member had.
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFAULT,
                             kDeflateLevel);
  }
  if (zip_close(archive.get()) < 0)
    throw EVantrelError("无法写入数电批量开票表：" + std::string(zip_strerror(archive.get())));
  archive.release();  // closed

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(source.get(), &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      zip_source_open(source.get()) < 0)
    throw EVantrelError("无法写入数电批量开票表：" +
                        std::string(zip_error_strerror(zip_source_error(source.get()))));
  std::string out(static_cast<size_t>(stat.size), '\0');
  const zip_int64_t n = zip_source_read(source.get(), out.data(), out.size());
  zip_source_close(source.get());
  if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size)
    throw EVantrelError("无法写入数电批量开票表：" +
                        std::string(zip_error_strerror(zip_source_error(source.get()))));
  return out;
}

void WriteFilledWorkbook(const std::string& path, const std::string& templateBytes,
                         const std::map<std::string, std::string>& parts) {
  WriteFileAtomically(path, BuildFilledWorkbook(templateBytes, parts));
}

}  // namespace vantrel
