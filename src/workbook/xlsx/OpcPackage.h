#pragma once
// The package layer of an .xlsx file: the content-types part, the tree of relationships loaded at
// open from the package root, and lookups of parts by relationship type or id. Parts are never
// found by a fixed member name; only "[Content_Types].xml" and the relationship parts (whose names
// follow from the part names) are looked up directly.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/Stream.h"
#include "workbook/xlsx/ZipArchive.h"

namespace vantrel {

// Relationship types of the transitional vocabulary, named by the last segment of their URI.
namespace rel {
inline constexpr std::string_view kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view kConnections =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/connections";
inline constexpr std::string_view kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view kWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view kChartsheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
inline constexpr std::string_view kComments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::string_view kDrawing =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr std::string_view kVmlDrawing =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr std::string_view kTable =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
inline constexpr std::string_view kQueryTable =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/queryTable";
inline constexpr std::string_view kPrinterSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings";
inline constexpr std::string_view kPivotTable =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable";
inline constexpr std::string_view kPivotCacheDefinition =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition";
inline constexpr std::string_view kPivotCacheRecords =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords";
inline constexpr std::string_view kExternalLink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink";
inline constexpr std::string_view kImage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kChart =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
}  // namespace rel

class TOPCContainer;

// One node of the relationship tree.
class TOPCItem {
 public:
  TOPCItem(TOPCContainer* container, TOPCItem* parent, int indexInParent)
      : container_(container), parent_(parent), indexInParent_(indexInParent) {}

  TOPCItem* Parent() const { return parent_; }
  int IndexInParent() const { return indexInParent_; }
  const std::string& Id() const { return id_; }  // the key under which the parent lists it
  const std::string& Directory() const { return directory_; }
  const std::string& Name() const { return name_; }
  const std::string& Type() const { return type_; }
  bool External() const { return external_; }
  bool Consumed() const { return consumed_; }
  int OpenState() const { return openState_; }
  const std::vector<std::unique_ptr<TOPCItem>>& Children() const { return children_; }

  // The archive member name of the part: the target resolved against the parent's part name,
  // "../" segments applied, no leading "/".
  std::string PartName() const;
  // The first child with this relationship id, compared without case; nullptr if none.
  TOPCItem* ChildById(std::string_view id) const;

 private:
  friend class TOPCContainer;
  TOPCContainer* container_;
  TOPCItem* parent_;
  int indexInParent_;
  std::string id_, directory_, name_, type_;
  bool external_ = false;
  bool consumed_ = false;
  int openState_ = 0;  // 0 not open, 1 open for reading
  std::vector<std::unique_ptr<TOPCItem>> children_;
  // The first child of each id, by the id in upper case: a workbook can list many thousands.
  std::unordered_map<std::string, TOPCItem*> byId_;
};

class TOPCContainer {
 public:
  enum class TMode { Closed, Reading };
  // One Relationship element of a relationship part.
  struct TRelationshipEntry {
    std::string id, type, target;
    bool external = false;
  };

  TOPCContainer();
  virtual ~TOPCContainer();
  TOPCContainer(const TOPCContainer&) = delete;
  TOPCContainer& operator=(const TOPCContainer&) = delete;

  // Opens the package in `stream` (which must outlive the open package): the archive, the
  // content-types part and the whole relationship tree.
  virtual void Open(TStream& stream);
  virtual void Close();
  TMode Mode() const { return mode_; }

  TOPCItem& Root() { return *root_; }
  // The child of `item` with this type (marked open); nullptr if none; several fail with
  // "OPC: only one item of type %s excpected".
  TOPCItem* UniqueChildByType(TOPCItem& item, std::string_view type);
  // The child of `item` with this relationship id (marked open); nullptr if none; a child of
  // another type fails with "OPC Item is not of excpected type "%s"".
  TOPCItem* ChildById(TOPCItem& item, std::string_view type, std::string_view id);
  // Opens the part's data (marks it consumed); "Can not find file %s in ZIP" if it is missing.
  // nullptr for an external target, which is never opened.
  // `background`: a large deflated part inflates ahead of the reader (ZipArchive.h).
  std::unique_ptr<TReadStream> OpenData(TOPCItem& item, bool background = false);
  // "Close on not open OPC Item." when the item is not open.
  void CloseItem(TOPCItem& item);

  TXLSZipArchive& Archive() { return archive_; }

 protected:
  void LoadRelationships(TOPCItem& item, std::vector<std::string>& loading);
  // The relationships of a relationship part, parsed once per open however many items share it.
  const std::vector<TRelationshipEntry>& ParseRelationships(const std::string& relsName);

  TMode mode_ = TMode::Closed;
  TXLSZipArchive archive_;
  std::unique_ptr<TOPCItem> root_;
  size_t itemCount_ = 0;
  std::map<std::string, std::vector<TRelationshipEntry>> parsedRelationships_;
};

// The SpreadsheetML package: the workbook item and, while a sheet is read, the current sheet,
// drawing and table items.
class TOPC_XLSX final : public TOPCContainer {
 public:
  // Besides the package checks: "Can not find workbook in OPC", "More than one workbook in OPC".
  void Open(TStream& stream) override;
  void Close() override;

  TOPCItem& Workbook() { return *workbook_; }
  bool IsChartsheet(std::string_view id) const;

  // Lookups of the SpreadsheetML reader. Each returns the part's stream, or nullptr where a part
  // may be absent; the item is closed again, except the current sheet, drawing and table items.
  std::unique_ptr<TReadStream> OpenStyles();
  std::unique_ptr<TReadStream> OpenSharedStrings();
  std::unique_ptr<TReadStream> OpenConnections();
  std::unique_ptr<TReadStream> OpenCoreProperties();
  // The worksheet (or chart sheet) of this relationship id becomes the current sheet item;
  // "Can not find worksheet in OPC" when no relationship has that id.
  std::unique_ptr<TReadStream> OpenWorksheet(std::string_view id);
  std::unique_ptr<TReadStream> OpenChartsheet(std::string_view id);
  void CloseSheet();
  TOPCItem* CurrentSheet() const { return sheet_; }
  std::unique_ptr<TReadStream> OpenSheetComments(TOPCItem& sheet);
  // "Can not find Drawing in OPC"; becomes the current drawing item.
  std::unique_ptr<TReadStream> OpenDrawing(std::string_view id);
  void CloseDrawing();
  // "Can not find VmlDrawing %s in OPC".
  std::unique_ptr<TReadStream> OpenVmlDrawing(std::string_view id);
  // "Can not find Table in OPC"; becomes the current table item.
  std::unique_ptr<TReadStream> OpenTable(std::string_view id);
  void CloseTable();
  std::unique_ptr<TReadStream> OpenQueryTable();
  // "Can not find pivotTable %s in OPC".
  std::unique_ptr<TReadStream> OpenPivotTable(std::string_view id);
  // "Can not find pivotCacheDefintion %s in OPC"; `definition` receives the item.
  std::unique_ptr<TReadStream> OpenPivotCacheDefinition(std::string_view id, TOPCItem*& definition);
  // "Can not find pivotCacheRecords %s in OPC".
  std::unique_ptr<TReadStream> OpenPivotCacheRecords(TOPCItem& definition, std::string_view id);
  // "Can not find ExternalLink in OPC".
  std::unique_ptr<TReadStream> OpenExternalLink(std::string_view id);
  // Of the current drawing: "Can not find Image in OPC", "Can not find Chart in OPC".
  std::unique_ptr<TReadStream> OpenImage(std::string_view id);
  std::unique_ptr<TReadStream> OpenChart(std::string_view id);

 private:
  std::unique_ptr<TReadStream> OpenAndClose(TOPCItem* item, bool background = false);
  std::unique_ptr<TReadStream> OpenSheet(std::string_view id, std::string_view type);

  TOPCItem* workbook_ = nullptr;
  TOPCItem* sheet_ = nullptr;
  TOPCItem* drawing_ = nullptr;
  TOPCItem* table_ = nullptr;
};

}  // namespace vantrel
