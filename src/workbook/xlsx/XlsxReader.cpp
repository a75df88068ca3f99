/*
 * Reads an .xlsx package into the workbook data. Read opens the package and closes it on every way
 * out. ReadContent then reads core properties, styles, shared strings, connections, the workbook
 * part and finally the sheets, an order the later steps rely on. The element classes here are
 * parse targets: TCT_Sst appends each si to the shared string table, and TCT_Workbook collects
 * sheet entries and the r:ids of external links and pivot caches. After the sheets, parts that
 * nothing read below an unlisted worksheet fail the read.
 */
#include "workbook/xlsx/XlsxReader.h"

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/RichText.h"
#include "workbook/xlsx/StylesReader.h"
#include "workbook/xlsx/WorksheetReader.h"
#include "workbook/xlsx/XlsxPart.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

// A shared string costs the table some 40 bytes besides its text, while an empty one deflates
// to a twentieth of a byte: a file may hold at most one shared string per byte of its size, or
// 1,048,576 in a smaller file. Real workbooks hold far fewer (a string compresses no smaller than
// a byte or so, and its cells take bytes of their own).
constexpr int64_t kMinSharedStrings = 1 << 20;

// Every sheet entry becomes a worksheet with its own cell store before any sheet is read; a
// workbook part of a few megabytes could otherwise list millions of them.
constexpr size_t kMaxSheets = 65535;

// ---- Shared strings: one reusable item, added to the table as each si ends ----

class TCT_Sst final : public TXmlBase {
 public:
  // The cap is the file size in bytes, at least 2^20 and at most INT32_MAX. A 300,000-byte file
  // may hold 1,048,576 strings, and a 5,000,000-byte file 5,000,000.
  TCT_Sst(TSharedStringTable& strings, TStyleSheet& styles, int64_t fileSize)
      : strings_(strings),
        fonts_(styles),
        fileSize_(fileSize),
        maxStrings_(std::min<int64_t>(std::max(kMinSharedStrings, fileSize), INT32_MAX)) {
    // fonts_ is declared before item_, so it is already built when its address is handed over.
    item_.SetFontIndex(&fonts_);
  }
  TXmlBase* HandleElement(TXmlDriver& r) override {
    // The byte-sum test is a cheap filter before the name compare. Each si reuses item_: Reset
    // clears the previous string, and SetAssigned marks that an si, not some other child, is open.
    if (!r.HasPrefix() && r.SumHash() == 220 && r.LocalName() == "si") {
      item_.Reset();
      item_.SetAssigned();
      return &item_;
    }
    if (!r.HasPrefix() && r.LocalName() == "extLst") return &skip_;
    return UnknownElement(r);
  }
  // Only the sst element's own attributes arrive here; any other name goes to the sink, which
  // drops it.
  void AssignAttributes(TXmlDriver& r) override {
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      // count (553) and uniqueCount (1184) are read and not used.
      const std::string_view n = a.Name(i);
      if (n != "count" && n != "uniqueCount") UnknownAttribute(r, i);
    }
  }
  // Runs when any child of sst ends. The count is checked before appending, so the table stops at
  // exactly maxStrings_ entries and the next si throws. ClearAssigned keeps an extLst or unknown
  // child that ends later from appending the last string again.
  void ChildEnded(TXmlDriver&) override {
    if (item_.Assigned()) {
      if (strings_.Count() >= maxStrings_) {
        throw EXLSError(
            TXLSErrorKind::Limit,
            Format("More than %lld shared strings in a file of %lld bytes",
                   static_cast<long long>(maxStrings_), static_cast<long long>(fileSize_)));
      }
      item_.AppendTo(strings_);
    }
    item_.ClearAssigned();
  }

 private:
  TSharedStringTable& strings_;
  TFontIndex fonts_;
  int64_t fileSize_;
  int64_t maxStrings_;
  TCT_Rst item_;
  TXmlSkip skip_;
};

// ---- The workbook part ----

class TCT_Sheet final : public TXmlBase {
 public:
  explicit TCT_Sheet(std::vector<TSheetEntry>& entries) : entries_(entries) {}
  // entries_.back() is the entry TCT_Workbook added just before routing this sheet element here.
  // The byte-sum switch only picks a candidate name; the compare decides, and a mismatch falls
  // through to UnknownAttribute. Attributes the tag lacks keep the entry's defaults.
  void AssignAttributes(TXmlDriver& r) override {
    TSheetEntry& e = entries_.back();
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      const std::string_view n = a.Name(i);
      switch (a.SumHash(i)) {
        case 417:
          if (n == "name") {
            e.name = a.Value(i);
            continue;
          }
          break;
        case 710:
          if (n == "sheetId") {
            e.sheetId = XmlToInt(a.Value(i), -1);
            continue;
          }
          break;
        case 545:
          if (n == "state") {
            e.state = static_cast<TSheetEntry::TState>(
                XmlToEnum(a.Value(i), {"visible", "hidden", "veryHidden"}));
            continue;
          }
          break;
        case 377:
          // When the part binds another prefix to the relationships namespace, the scanner has
          // already renamed that P:id to r:id, so one spelling is enough.
          if (n == "r:id") {
            e.relationshipId = a.Value(i);
            continue;
          }
          break;
        default:
          break;
      }
      UnknownAttribute(r, i);
    }
  }

 private:
  std::vector<TSheetEntry>& entries_;
};

// A list of elements that each name a part by r:id (externalReference, pivotCache).
class TRelationshipList final : public TXmlBase {
 public:
  // One entry object handles every item, so r:ids are appended in document order; an item without
  // r:id adds nothing.
  TRelationshipList(std::string_view item, std::vector<std::string>& ids)
      : item_(item), ids_(ids) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix() && r.LocalName() == item_) return &entry_;
    return UnknownElement(r);
  }

 private:
  class TEntry final : public TXmlBase {
   public:
    explicit TEntry(std::vector<std::string>& ids) : ids_(ids) {}
    void AssignAttributes(TXmlDriver& r) override {
      std::string_view id;
      if (r.Attributes().Find("r:id", id)) ids_.emplace_back(id);
    }

   private:
    std::vector<std::string>& ids_;
  };
  std::string_view item_;
  std::vector<std::string>& ids_;
  // Built from ids_, which must stay declared above it, since members initialize in declaration
  // order.
  TEntry entry_{ids_};
};

class TCT_Workbook final : public TXmlBase {
 public:
  TCT_Workbook(std::vector<TSheetEntry>& sheets, std::vector<std::string>& externalLinks,
               std::vector<std::string>& pivotCaches)
      : sheets_(sheets),
        sheet_(sheets),
        externalReferences_("externalReference", externalLinks),
        pivotCaches_("pivotCache", pivotCaches) {}
  // inSheets_ changes what a child means: inside sheets only sheet is expected. Returning this for
  // sheets keeps the same object current, so its children come back here.
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      const std::string_view n = r.LocalName();
      if (inSheets_) {
        if (n == "sheet") {
          // Checked before adding, so the 65,536th sheet element throws.
          if (sheets_.size() == kMaxSheets)
            throw EXLSError(TXLSErrorKind::Limit,
                            Format("More than %d sheets in workbook", int{kMaxSheets}));
          sheets_.emplace_back();
          return &sheet_;
        }
        return UnknownElement(r);
      }
      if (n == "sheets") {
        inSheets_ = true;
        return this;
      }
      if (n == "externalReferences") return &externalReferences_;
      if (n == "pivotCaches") return &pivotCaches_;
      if (n == "definedNames" || n == "fileVersion" || n == "fileSharing" || n == "workbookPr" ||
          n == "workbookProtection" || n == "bookViews" || n == "calcPr" || n == "oleSize" ||
          n == "customWorkbookViews" || n == "smartTagPr" || n == "smartTagTypes" ||
          n == "webPublishing" || n == "fileRecoveryPr" || n == "webPublishObjects" ||
          n == "functionGroups" || n == "extLst")
        return &skip_;
    }
    return UnknownElement(r);
  }
  // The driver calls this on the parent when any child ends. A sheet ends under its own name, so
  // only the end of sheets clears the flag.
  void ChildEnded(TXmlDriver& r) override {
    if (r.LocalName() == "sheets") inSheets_ = false;
  }

 private:
  std::vector<TSheetEntry>& sheets_;
  TCT_Sheet sheet_;
  TRelationshipList externalReferences_, pivotCaches_;
  TXmlSkip skip_;
  bool inSheets_ = false;
};

// A pivot cache definition: the r:id of its document element names its records.
class TPivotCacheDefinitionRoot final : public TXmlBase {
 public:
  // Whatever the top element is called, its attributes go to document_, and everything beneath it
  // is skipped.
  TXmlBase* HandleElement(TXmlDriver&) override { return &document_; }
  std::string recordsId;

 private:
  class TDocument final : public TXmlBase {
   public:
    explicit TDocument(std::string& id) : id_(id) {}
    TXmlBase* HandleElement(TXmlDriver&) override { return &skip_; }
    void AssignAttributes(TXmlDriver& r) override {
      std::string_view id;
      // If more than one top-level element carries r:id, the first one wins.
      if (id_.empty() && r.Attributes().Find("r:id", id)) id_ = id;
    }

   private:
    std::string& id_;
    TXmlSkip skip_;
  };
  // recordsId is declared above, so the reference document_ holds is bound to an already built
  // string.
  TDocument document_{recordsId};
};

}  // namespace

// The closer's destructor runs on return and on any exception from Open or the reads. fileSize_ is
// taken before parsing because it sets the shared-string cap.
void TXLSReadXLSX::Read(TStream& stream) {
  struct TCloser {
    TOPC_XLSX& package;
    ~TCloser() { package.Close(); }
  } closer{package_};
  fileSize_ = stream.Size();
  package_.Open(stream);
  ReadContent();
}

// Core properties and connections are only parsed. Styles come before shared strings because the
// string reader indexes their fonts, and the workbook part comes before the sheets because it
// fills sheetEntries_.
void TXLSReadXLSX::ReadContent() {
  ReadOver(package_.OpenCoreProperties());
  if (auto styles = package_.OpenStyles()) ReadStyles(*styles, workbook_.styles);
  if (auto strings = package_.OpenSharedStrings()) ReadSharedStrings(*strings);
  ReadOver(package_.OpenConnections());
  ReadWorkbookPart();
  ReadSheets();
}

void TXLSReadXLSX::ReadSharedStrings(TReadStream& stream) {
  TCT_Sst sst(workbook_.strings, workbook_.styles, fileSize_);
  TXlsxDocumentRoot root("sst", sst);
  LoadXlsxPart(stream, root);
}

// The inner scope ends the workbook stream and its parser before external links and pivot caches
// are opened.
void TXLSReadXLSX::ReadWorkbookPart() {
  {
    auto stream = package_.OpenData(package_.Workbook());
    TCT_Workbook workbook(sheetEntries_, externalLinks_, pivotCaches_);
    TXlsxDocumentRoot root("workbook", workbook);
    LoadXlsxPart(*stream, root);
  }
  for (const auto& id : externalLinks_) ReadOver(package_.OpenExternalLink(id));
  for (const auto& id : pivotCaches_) {
    TOPCItem* definition = nullptr;
    TPivotCacheDefinitionRoot root;
    {
      // definition receives the package item that the records lookup below starts from.
      auto stream = package_.OpenPivotCacheDefinition(id, definition);
      LoadXlsxPart(*stream, root);
    }
    // A definition without r:id has no records part to read.
    if (!root.recordsId.empty())
      ReadOver(package_.OpenPivotCacheRecords(*definition, root.recordsId));
  }
}

void TXLSReadXLSX::ReadSheets() {
  // Every worksheet is created first, in entry order, so index i names entry i's sheet. A missing
  // or non-positive sheetId is passed as -1.
  TWorksheetDataList& list = workbook_.worksheets;
  for (const auto& entry : sheetEntries_)
    list.AddWorksheet(entry.sheetId > 0 ? entry.sheetId : -1).SetName(entry.name);
  std::unordered_set<const TOPCItem*> registered;
  TXlsxWorksheetReader reader(package_, workbook_);
  for (size_t i = 0; i < sheetEntries_.size(); ++i) {
    const std::string& id = sheetEntries_[i].relationshipId;
    // Each item the workbook names is collected, chart sheets included, so CheckUnreadParts can
    // tell listed sheets from stray ones.
    if (TOPCItem* item = package_.Workbook().ChildById(id)) registered.insert(item);
    if (package_.IsChartsheet(id)) {
      // A chart sheet keeps its worksheet slot, marked by index, and is read without cells.
      workbook_.MarkChartSheet(static_cast<int>(i));
      reader.ReadChartsheet(id);
    } else {
      reader.ReadWorksheet(id, list.WorksheetData(static_cast<int>(i)));
    }
  }
  sheetEntries_.clear();
  CheckUnreadParts(package_.Root(), registered);
}

// An unread child fails the read only when its parent is a worksheet part the workbook does not
// list. External targets, consumed parts, calcChain.xml and app.xml never do. Every item is
// visited depth first, and the message names the parent's id.
void TXLSReadXLSX::CheckUnreadParts(TOPCItem& item,
                                    const std::unordered_set<const TOPCItem*>& sheets) {
  const bool sourceIsWorksheet = item.Type() == rel::kWorksheet;
  const bool registered = sheets.count(&item) > 0;
  for (const auto& child : item.Children()) {
    if (!child->External() && !child->Consumed() && child->Name() != "calcChain.xml" &&
        child->Name() != "app.xml" && sourceIsWorksheet && !registered) {
      throw EXLSError(Format("Unknown OPC sheet id \"%s\"", item.Id().c_str()));
    }
    CheckUnreadParts(*child, sheets);
  }
}

}  // namespace vantrel
