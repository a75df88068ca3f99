/*
 * Opens an OPC package from a zip archive. It first checks that the content-types part is present
 * and parses, then unfolds the relationship parts, depth first from the root, into a tree of
 * TOPCItem, with bounds on the item count and on nesting depth. Each item works out its part name
 * from its target and its parent's directory. TOPC_XLSX finds the single workbook item and opens
 * related parts by type or by relationship id. It remembers the open sheet, drawing and table,
 * because the parts related to them are looked up below them. A lookup marks an item open, and
 * CloseItem refuses an item that is not open.
 */
#include "workbook/xlsx/OpcPackage.h"

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/xlsx/XmlReader.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

constexpr std::string_view kContentTypesName = "[Content_Types].xml";
// A relationship graph can share parts between many sources; this bounds the tree it unfolds to.
constexpr size_t kMaxItems = 200000;
// Real packages nest parts a few levels deep (workbook, worksheet, drawing, chart, image); a
// chain of relationships deeper than this is refused rather than followed.
constexpr size_t kMaxDepth = 32;

// Only ASCII letters change. The result is the key of byId_, which makes relationship ids match
// regardless of case.
std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

// Gives the directory without its trailing slash: "xl/workbook.xml" gives "xl", and a name without
// a slash gives an empty directory.
std::string_view DirectoryOf(std::string_view partName) {
  const size_t slash = partName.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash);
}

// Every "../" removes itself together with the directory name before it; one with no directory
// before it stays (the member is then not found). A "./" segment stands for nothing.
std::string ResolveParent(const std::string& path) {
  // For example, "xl/worksheets/../media/a.png" becomes "xl/media/a.png", while "../a.png" stays
  // as it is.
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  for (;;) {
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      kept.push_back(rest);
      break;
    }
    const std::string_view segment = rest.substr(0, slash);
    rest.remove_prefix(slash + 1);
    if (segment == "..") {
      // A ".." that follows a kept ".." or an empty segment (from a leading or doubled slash) is
      // kept rather than cancelling it.
      if (!kept.empty() && kept.back() != ".." && !kept.back().empty())
        kept.pop_back();
      else
        kept.push_back(segment);
    } else if (segment != ".") {
      kept.push_back(segment);
    }
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out.push_back('/');
    out.append(kept[i]);
  }
  return out;
}

bool SameAsciiCase(std::string_view a, std::string_view b) {
  return SameTextIgnoringCase(a, b);
}

// ---- Relationship parts ----

using TRelationshipEntry = TOPCContainer::TRelationshipEntry;

class TCT_Relationship final : public TXmlBase {
 public:
  explicit TCT_Relationship(std::vector<TRelationshipEntry>& out) : out_(out) {}
  void AssignAttributes(TXmlDriver& r) override {
    // The entry filled here is the one the parent handler appended just before returning this
    // handler, so that append must come first.
    TRelationshipEntry& e = out_.back();
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      const std::string_view n = a.Name(i);
      // The hash only picks a candidate; the exact name compare below decides.
      switch (a.SumHash(i)) {
        case 173:
          if (n == "Id") e.id = a.Value(i);
          break;
        case 418:
          if (n == "Type") e.type = a.Value(i);
          break;
        case 615:
          if (n == "Target") e.target = a.Value(i);
          break;
        case 1004:
          // external becomes true only when the value is "External", the first name in the list.
          if (n == "TargetMode") e.external = XmlToEnum(a.Value(i), {"External", "Internal"}) == 0;
          break;
        default:
          break;
      }
    }
  }

 private:
  std::vector<TRelationshipEntry>& out_;
};

class TCT_Relationships final : public TXmlBase {
 public:
  // A single TCT_Relationship serves every Relationship element; it writes to whichever entry is
  // last.
  explicit TCT_Relationships(std::vector<TRelationshipEntry>& out) : out_(out), item_(out) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (r.HasPrefix() || r.LocalName() != "Relationship") return UnknownElement(r);
    // The count is checked before the append, so one part holds at most kMaxItems entries, and the
    // next one throws.
    if (out_.size() == kMaxItems)
      throw EXLSError(TXLSErrorKind::Limit, "OPC: too many relationships");
    out_.emplace_back();
    return &item_;
  }

 private:
  std::vector<TRelationshipEntry>& out_;
  TCT_Relationship item_;
};

class TRelationshipsRoot final : public TXmlBase {
 public:
  // Relationship elements are taken at the top level as well as inside Relationships.
  explicit TRelationshipsRoot(std::vector<TRelationshipEntry>& out)
      : out_(out), list_(out), item_(out) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      switch (r.SumHash()) {
        case 1381:
          if (r.LocalName() == "Relationships") return &list_;
          break;
        case 1266:
          if (r.LocalName() == "Relationship") {
            if (out_.size() == kMaxItems)
              throw EXLSError(TXLSErrorKind::Limit, "OPC: too many relationships");
            out_.emplace_back();
            return &item_;
          }
          break;
        default:
          break;
      }
    }
    return UnknownElement(r);
  }

 private:
  std::vector<TRelationshipEntry>& out_;
  TCT_Relationships list_;
  TCT_Relationship item_;
};

// ---- The content-types part ----
// Content types play no part in finding or reading parts; the part must still be present and
// hold nothing but Types, Default and Override elements.

class TCT_ContentTypeEntry final : public TXmlBase {};

class TCT_Types final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      const uint32_t h = r.SumHash();
      if ((h == 709 && r.LocalName() == "Default") || (h == 832 && r.LocalName() == "Override"))
        return &entry_;
    }
    return UnknownElement(r);
  }

 private:
  TCT_ContentTypeEntry entry_;
};

class TContentTypesRoot final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix() && r.SumHash() == 533 && r.LocalName() == "Types") return &types_;
    // Any element other than Types at the root is handled as if it were inside Types, so Default
    // and Override are accepted there too.
    return types_.HandleElement(r);
  }

 private:
  TCT_Types types_;
};

}  // namespace

// ---- TOPCItem ----

std::string TOPCItem::PartName() const {
  // The root item has no part name of its own; its relationships part is "_rels/.rels".
  if (!parent_) return std::string();
  std::string target = directory_.empty() ? name_ : directory_ + "/" + name_;
  std::string path;
  // A target that starts with "/" is taken from the package root.
  if (!target.empty() && target[0] == '/') {
    path = target.substr(1);
  } else if (!parent_->parent_) {
    path = target;
  } else {
    // Any other target is relative to the parent's directory: parent "xl/workbook.xml" and target
    // "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml".
    const std::string parentName = parent_->PartName();
    const std::string_view dir = DirectoryOf(parentName);
    path = dir.empty() ? target : std::string(dir) + "/" + target;
  }
  path = ResolveParent(path);
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  return path;
}

TOPCItem* TOPCItem::ChildById(std::string_view id) const {
  // The id is upper-cased the same way the keys were stored, so "rId1" and "RID1" find the same
  // item.
  const auto found = byId_.find(UpperAscii(id));
  return found == byId_.end() ? nullptr : found->second;
}

// ---- TOPCContainer ----

TOPCContainer::TOPCContainer() : root_(std::make_unique<TOPCItem>(this, nullptr, 0)) {
  root_->type_ = "__ROOT__";
}

TOPCContainer::~TOPCContainer() = default;

void TOPCContainer::Open(TStream& stream) {
  // Open works only from the closed state; a second Open without Close throws.
  if (mode_ != TMode::Closed) throw EXLSError("OPC is allready open");
  // Clears the tree, the count and the parse cache from any earlier open.
  root_->children_.clear();
  root_->byId_.clear();
  itemCount_ = 0;
  parsedRelationships_.clear();
  mode_ = TMode::Reading;
  archive_.OpenRead(stream);
  {
    // The block scope ends the content-types stream before any relationships part is opened; a
    // missing or malformed part stops the open.
    auto types = archive_.OpenFile(kContentTypesName);
    TXmlErrors errors;
    TContentTypesRoot root;
    TXmlDriver driver(errors, root);
    driver.Load(*types);
  }
  std::vector<std::string> loading;
  // loading is the stack of part names whose relationships are being unfolded; it guards against
  // cycles and bounds the depth.
  LoadRelationships(*root_, loading);
}

void TOPCContainer::Close() {
  archive_.Close();
  mode_ = TMode::Closed;
}

const std::vector<TRelationshipEntry>& TOPCContainer::ParseRelationships(
    const std::string& relsName) {
  // A relationships part reached again through another path is parsed only once. The reference
  // returned is held by LoadRelationships across recursive calls that add more entries, so those
  // entries must stay where they are.
  const auto known = parsedRelationships_.find(relsName);
  if (known != parsedRelationships_.end()) return known->second;
  std::vector<TRelationshipEntry> entries;
  {
    auto stream = archive_.OpenFile(relsName);
    TXmlErrors errors;
    TRelationshipsRoot root(entries);
    TXmlDriver driver(errors, root);
    driver.Load(*stream);
  }
  return parsedRelationships_.emplace(relsName, std::move(entries)).first->second;
}

void TOPCContainer::LoadRelationships(TOPCItem& item, std::vector<std::string>& loading) {
  const std::string partName = item.PartName();
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The root gives "/_rels/.rels", whose
  // slash is removed below.
  std::string relsName =
      Format("%s/_rels/%s.rels", std::string(DirectoryOf(partName)).c_str(), item.name_.c_str());
  if (!relsName.empty() && relsName[0] == '/') relsName.erase(0, 1);
  // A part with no relationships part gets no children, and its depth is not checked.
  if (archive_.IndexOfFile(relsName) < 0) return;
  if (loading.size() == kMaxDepth)
    throw EXLSError(TXLSErrorKind::Limit,
                    Format("OPC: relationships nested deeper than %d parts", int{kMaxDepth}));
  const std::vector<TRelationshipEntry>& entries = ParseRelationships(relsName);
  loading.push_back(partName);
  for (const auto& e : entries) {
    // itemCount_ counts across the whole package; a shared part is counted each time it is
    // reached.
    if (++itemCount_ > kMaxItems)
      throw EXLSError(TXLSErrorKind::Limit, "OPC: too many relationships");
    auto child = std::make_unique<TOPCItem>(this, &item, static_cast<int>(item.children_.size()));
    child->id_ = e.id;
    child->type_ = e.type;
    child->external_ = e.external;
    const size_t slash = e.target.rfind('/');
    // An external target, or one without a slash, is kept whole as the name.
    if (e.external || slash == std::string::npos) {
      child->name_ = e.target;
    } else {
      child->directory_ = e.target.substr(0, slash);
      child->name_ = e.target.substr(slash + 1);
    }
    TOPCItem& added = *child;
    item.children_.push_back(std::move(child));
    // With ids that repeat regardless of case, the first item keeps the id; every item is still a
    // child.
    item.byId_.emplace(UpperAscii(added.id_), &added);
    if (added.external_) continue;
    // Depth first, but never back into a part whose relationships are being loaded.
    const std::string childName = added.PartName();
    bool cycle = false;
    // Only the parts on the current path count as a cycle. A part reached by two paths is unfolded
    // twice, which kMaxItems bounds.
    for (const auto& l : loading) cycle = cycle || SameAsciiCase(l, childName);
    if (!cycle) LoadRelationships(added, loading);
  }
  loading.pop_back();
}

TOPCItem* TOPCContainer::UniqueChildByType(TOPCItem& item, std::string_view type) {
  TOPCItem* found = nullptr;
  for (const auto& c : item.children_) {
    if (c->type_ != type) continue;
    if (found) {
      throw EXLSError(Format("OPC: only one item of type %.*s excpected",
                             static_cast<int>(type.size()), type.data()));
    }
    found = c.get();
  }
  // Marking the item open is what lets CloseItem accept it later.
  if (found) found->openState_ = 1;
  return found;
}

TOPCItem* TOPCContainer::ChildById(TOPCItem& item, std::string_view type, std::string_view id) {
  TOPCItem* found = item.ChildById(id);
  if (!found) return nullptr;
  // An id that names an item of another type throws rather than giving nullptr.
  if (found->type_ != type) {
    throw EXLSError(Format("OPC Item is not of excpected type \"%.*s\"",
                           static_cast<int>(type.size()), type.data()));
  }
  found->openState_ = 1;
  return found;
}

std::unique_ptr<TReadStream> TOPCContainer::OpenData(TOPCItem& item, bool background) {
  // An external target has no data in the package.
  if (item.external_) return nullptr;
  auto stream = archive_.OpenFile(item.PartName(), background);
  item.consumed_ = true;
  return stream;
}

void TOPCContainer::CloseItem(TOPCItem& item) {
  // CloseItem on an item that no lookup has opened throws.
  if (item.openState_ == 0) throw EXLSError("Close on not open OPC Item.");
  item.openState_ = 0;
}

// ---- TOPC_XLSX ----

void TOPC_XLSX::Open(TStream& stream) {
  // Clears the item pointers left by an earlier open before the tree is rebuilt.
  workbook_ = sheet_ = drawing_ = table_ = nullptr;
  TOPCContainer::Open(stream);
  // The root must have exactly one officeDocument relationship.
  for (const auto& c : root_->Children()) {
    if (c->Type() != rel::kOfficeDocument) continue;
    if (workbook_) throw EXLSError("More than one workbook in OPC");
    workbook_ = c.get();
  }
  if (!workbook_) throw EXLSError("Can not find workbook in OPC");
}

void TOPC_XLSX::Close() {
  sheet_ = drawing_ = table_ = nullptr;
  TOPCContainer::Close();
}

bool TOPC_XLSX::IsChartsheet(std::string_view id) const {
  // False when there is no workbook, no such id, or the id is not a chartsheet.
  const TOPCItem* item = workbook_ ? workbook_->ChildById(id) : nullptr;
  return item && item->Type() == rel::kChartsheet;
}

// The item is closed as soon as its stream exists, so the stream is read while the item is already
// marked closed.
std::unique_ptr<TReadStream> TOPC_XLSX::OpenAndClose(TOPCItem* item, bool background) {
  if (!item) return nullptr;
  auto stream = OpenData(*item, background);
  CloseItem(*item);
  return stream;
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenStyles() {
  return OpenAndClose(UniqueChildByType(*workbook_, rel::kStyles));
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenSharedStrings() {
  // Next to the sheets, the shared strings are the large part of a workbook.
  return OpenAndClose(UniqueChildByType(*workbook_, rel::kSharedStrings), true);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenConnections() {
  return OpenAndClose(UniqueChildByType(*workbook_, rel::kConnections));
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenCoreProperties() {
  return OpenAndClose(UniqueChildByType(*root_, rel::kCoreProperties));
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenSheet(std::string_view id, std::string_view type) {
  TOPCItem* item = ChildById(*workbook_, type, id);
  if (!item) throw EXLSError("Can not find worksheet in OPC");
  // The sheet stays open until CloseSheet, and drawings, tables and pivot tables are looked up
  // among its relationships.
  sheet_ = item;
  // Sheets are the large parts, read 64 KiB at a time by the XML scanner.
  return OpenData(*item, true);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenWorksheet(std::string_view id) {
  return OpenSheet(id, rel::kWorksheet);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenChartsheet(std::string_view id) {
  return OpenSheet(id, rel::kChartsheet);
}

void TOPC_XLSX::CloseSheet() {
  if (sheet_) CloseItem(*sheet_);
  sheet_ = nullptr;
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenSheetComments(TOPCItem& sheet) {
  return OpenAndClose(UniqueChildByType(sheet, rel::kComments));
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenDrawing(std::string_view id) {
  // Without an open sheet the lookup is skipped and the call throws.
  TOPCItem* item = sheet_ ? ChildById(*sheet_, rel::kDrawing, id) : nullptr;
  if (!item) throw EXLSError("Can not find Drawing in OPC");
  drawing_ = item;
  // The drawing stays open until CloseDrawing, and OpenImage and OpenChart look up their items
  // through it.
  return OpenData(*item);
}

void TOPC_XLSX::CloseDrawing() {
  if (drawing_) CloseItem(*drawing_);
  drawing_ = nullptr;
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenVmlDrawing(std::string_view id) {
  TOPCItem* item = sheet_ ? ChildById(*sheet_, rel::kVmlDrawing, id) : nullptr;
  if (!item) {
    throw EXLSError(
        Format("Can not find VmlDrawing %.*s in OPC", static_cast<int>(id.size()), id.data()));
  }
  return OpenAndClose(item);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenTable(std::string_view id) {
  TOPCItem* item = sheet_ ? ChildById(*sheet_, rel::kTable, id) : nullptr;
  if (!item) throw EXLSError("Can not find Table in OPC");
  // table_ stays set until CloseTable, so that OpenQueryTable can find the table's query table.
  table_ = item;
  return OpenData(*item);
}

void TOPC_XLSX::CloseTable() {
  if (table_) CloseItem(*table_);
  table_ = nullptr;
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenQueryTable() {
  // Without an open table this gives nullptr rather than throwing.
  return table_ ? OpenAndClose(UniqueChildByType(*table_, rel::kQueryTable)) : nullptr;
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenPivotTable(std::string_view id) {
  TOPCItem* item = sheet_ ? ChildById(*sheet_, rel::kPivotTable, id) : nullptr;
  if (!item) {
    throw EXLSError(
        Format("Can not find pivotTable %.*s in OPC", static_cast<int>(id.size()), id.data()));
  }
  return OpenAndClose(item);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenPivotCacheDefinition(std::string_view id,
                                                                 TOPCItem*& definition) {
  // The definition item is handed back so that OpenPivotCacheRecords can look up the records among
  // its relationships.
  definition = ChildById(*workbook_, rel::kPivotCacheDefinition, id);
  if (!definition) {
    throw EXLSError(Format("Can not find pivotCacheDefintion %.*s in OPC",
                           static_cast<int>(id.size()), id.data()));
  }
  return OpenAndClose(definition);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenPivotCacheRecords(TOPCItem& definition,
                                                              std::string_view id) {
  // Records are relationships of the cache definition, not of the workbook.
  TOPCItem* item = ChildById(definition, rel::kPivotCacheRecords, id);
  if (!item) {
    throw EXLSError(Format("Can not find pivotCacheRecords %.*s in OPC",
                           static_cast<int>(id.size()), id.data()));
  }
  return OpenAndClose(item);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenExternalLink(std::string_view id) {
  TOPCItem* item = ChildById(*workbook_, rel::kExternalLink, id);
  if (!item) throw EXLSError("Can not find ExternalLink in OPC");
  return OpenAndClose(item);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenImage(std::string_view id) {
  // Images and charts are looked up only among the relationships of the drawing opened last.
  TOPCItem* item = drawing_ ? ChildById(*drawing_, rel::kImage, id) : nullptr;
  if (!item) throw EXLSError("Can not find Image in OPC");
  return OpenAndClose(item);
}

std::unique_ptr<TReadStream> TOPC_XLSX::OpenChart(std::string_view id) {
  TOPCItem* item = drawing_ ? ChildById(*drawing_, rel::kChart, id) : nullptr;
  if (!item) throw EXLSError("Can not find Chart in OPC");
  return OpenAndClose(item);
}

}  // namespace vantrel
