#pragma once
// The XML reader of the .xlsx parts: a small, fast, non-validating scanner that works on the raw
// UTF-8 bytes of a part in chunks and reports markup as events, and the driver that turns those
// events into calls on a stack of element objects.
//
// Chunks: 32,768 bytes are read, then extended byte by byte until they end after an end tag or an
// empty-element tag, so no chunk ends inside a tag or inside the text of an element. The chunk's
// room grows for a long text (a cell of 32,767 characters) but never beyond the part's own size.
// Names, texts and attribute values stay byte ranges into the chunk until someone asks for them;
// texts and values are entity-decoded only on demand.
//
// Hostile parts are refused with a clear error: a document type declaration (<!DOCTYPE), which
// no workbook part has; nesting deeper than 256 levels; more than 1,024 attributes on an element;
// more than 128 namespace declarations in scope. Entities other than the five predefined ones and
// numeric character references are never expanded.
//
// Element objects (TXmlBase) follow one pattern: HandleElement picks the object for a child
// element (an unknown child is reported to the error sink and its content is offered to the
// parent), AssignAttributes takes the attributes into typed fields, ChildEnded runs when a child
// has ended; streaming objects reuse one child object and pass it to a callback as each child ends.
// An object whose children come by the million (a row's cells) may also read the children of the
// one plain shape writers use straight from the chunk's bytes (ReadChildrenRaw), leaving every
// other shape to the events; both roads must give the same result.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Stream.h"

namespace vantrel {

// The SpreadsheetML main namespace and the officeDocument relationships namespace.
inline constexpr std::string_view kSpreadsheetMLNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Sum hash: the sum of the bytes of a name (for a prefixed element name: prefix, 58 for the ":",
// local name). Second hash: h = h * a + byte, a = a * 378,551, from h = 0, a = 63,689, in 32-bit
// arithmetic; it separates the few names whose sums collide.
uint32_t XmlSumHash(std::string_view name);
uint32_t XmlSecondHash(std::string_view name);

// The attributes of the current tag.
class TXmlAttributeList {
 public:
  int Count() const { return count_; }
  std::string_view Name(int i) const { return items_[static_cast<size_t>(i)].name; }
  std::string_view RawValue(int i) const { return items_[static_cast<size_t>(i)].value; }
  // The value with its references decoded.
  std::string_view Value(int i);
  uint32_t SumHash(int i) const { return XmlSumHash(Name(i)); }
  uint32_t SecondHash(int i) const { return XmlSecondHash(Name(i)); }
  // The decoded value of the attribute with this exact name; empty when absent.
  bool Find(std::string_view name, std::string_view& value);

 private:
  friend class TXmlScanner;
  struct TItem {
    std::string_view name;
    std::string_view value;
    bool decoded = false;
    std::string scratch;
  };
  void Clear() {
    count_ = 0;
    declaresNamespace_ = false;
  }
  void Add(std::string_view name, std::string_view value);
  // True when an attribute of the tag is a namespace declaration (xmlns:P).
  bool DeclaresNamespace() const { return declaresNamespace_; }

  std::vector<TItem> items_;
  int count_ = 0;
  bool declaresNamespace_ = false;
};

class TXmlScanner {
 public:
  TXmlScanner();
  virtual ~TXmlScanner();
  TXmlScanner(const TXmlScanner&) = delete;
  TXmlScanner& operator=(const TXmlScanner&) = delete;

  // Clears the stop flag.
  void Reset() { stop_ = false; }
  // Ends the parse after the current event.
  void Stop() { stop_ = true; }
  // Reads `stream` from its current position to its end, delivering the events.
  void Parse(TReadStream& stream);

  // Elements whose prefix is bound (xmlns:P) to this namespace read as if they had no prefix, and
  // an attribute P:id whose prefix is bound to the relationships namespace reads as "r:id".
  void SetMainNamespace(std::string_view uri) { mainNamespace_ = uri; }

  // The current element (valid during an event).
  std::string_view Prefix() const { return prefix_; }
  std::string_view LocalName() const { return local_; }
  bool HasPrefix() const { return !prefix_.empty(); }
  std::string QualifiedName() const;
  uint32_t SumHash() const;
  uint32_t SecondHash() const;
  bool HasText() const { return hasText_; }
  // The element's text, decoded.
  std::string_view Text();
  TXmlAttributeList& Attributes() { return attributes_; }
  // The namespace URI bound to a prefix in scope ("" when unbound). Bindings are tracked only
  // while a main namespace is set.
  std::string_view NamespaceOf(std::string_view prefix) const;

 protected:
  // Event slots. The base processing instruction checks the declared encoding.
  virtual void ProcessingInstruction();
  virtual void ElementStart() {}
  virtual void ElementEnd() {}
  virtual void Comment(std::string_view /*text*/) {}
  // While rawChildren_ is set, each markup of the current element's content is first offered
  // here: `chunk[at]` is its "<". Returns where the scan goes on, `at` for markup left to the
  // events. What is taken must be whole elements, so nesting and bindings stay as they were.
  virtual size_t RawChildren(const char* /*chunk*/, size_t at, size_t /*length*/) { return at; }
  bool rawChildren_ = false;

 private:
  size_t Take(char* out, size_t count);
  int TakeByte();
  size_t ExtendChunk(size_t length);
  char* GrowChunk(size_t length);
  void RejectUtf16(size_t length);
  void ScanChunk(size_t length);
  size_t SkipDeclaration(size_t lt, size_t length);
  size_t TakeText(size_t from, size_t length);
  // Counts the element now starting; fails beyond the nesting cap.
  void EnterElement();
  void SetName(size_t start, size_t end);
  void BindNamespaces();
  // Most elements have no prefix; only those that do are looked up.
  void ResolvePrefix() {
    if (!prefix_.empty()) ResolveGivenPrefix();
  }
  void ResolveGivenPrefix();
  // Drops the bindings of the element that ended; inline, since nearly every element declares
  // none and this runs at each end tag.
  void UnbindNamespaces() {
    if (!bindings_.empty() && bindings_.back().depth > depth_) DropEndedBindings();
  }
  void DropEndedBindings();

  TReadStream* stream_ = nullptr;
  bool stop_ = false;
  std::unique_ptr<char[]> chunk_;
  size_t chunkCapacity_ = 0;
  std::unique_ptr<char[]> ahead_;
  size_t aheadPos_ = 0, aheadLength_ = 0;
  bool streamEnded_ = false;
  int64_t declaredSize_ = 0;
  int64_t consumed_ = 0;

  std::string_view prefix_, local_;
  bool hasText_ = false;
  std::string_view rawText_;
  bool textDecoded_ = false;
  std::string text_;
  TXmlAttributeList attributes_;

  // Namespace bindings in scope, for the prefix rules above.
  struct TBinding {
    std::string prefix;
    std::string uri;
    int kind;  // 1 main namespace, 2 relationships namespace, 0 other
    int depth;
  };
  std::string mainNamespace_;
  std::vector<TBinding> bindings_;
  // The last prefix resolved and whether it is bound to the main namespace.
  std::string resolvedPrefix_;
  bool resolvedMain_ = false;
  bool resolvedValid_ = false;
  int otherRelationshipPrefixes_ =
      0;  // bindings of the relationships namespace to a prefix not "r"
  int depth_ = 0;
};

class TXmlDriver;

// Where the element objects report what they do not know.
class TXmlErrors {
 public:
  enum class TKind { Element, Attribute };
  using THandler = void (*)(void* user, TKind kind, std::string_view name, int row);

  void SetHandler(THandler handler, void* user) {
    handler_ = handler;
    user_ = user;
  }
  bool HasHandler() const { return handler_ != nullptr; }
  // With a handler the report goes to it and the parse goes on. Without one an unknown element
  // fails the parse with the message and an unknown attribute is ignored.
  void Report(TKind kind, std::string_view name, int row);
  // "Row %d: " followed by "Unknown Element "%s"" or "Unknown Attribute "%s"".
  static std::string Message(TKind kind, std::string_view name, int row);

 private:
  THandler handler_ = nullptr;
  void* user_ = nullptr;
};

// The common base of the element objects.
class TXmlBase {
 public:
  static constexpr uint8_t kAssigned = 8;
  static constexpr uint8_t kRawChildren = 16;

  virtual ~TXmlBase() = default;
  // The object that takes the child element now starting; the base takes it itself.
  virtual TXmlBase* HandleElement(TXmlDriver& reader);
  virtual void AssignAttributes(TXmlDriver& /*reader*/) {}
  virtual void ChildEnded(TXmlDriver& /*reader*/) {}

  bool Assigned() const { return (flags_ & kAssigned) != 0; }
  void SetAssigned() { flags_ |= kAssigned; }
  void ClearAssigned() { flags_ &= static_cast<uint8_t>(~kAssigned); }

  // Objects that set kRawChildren are offered their content's markup as bytes first: this reads
  // the children at `chunk[at]` on, which the chunk holds whole, and returns where the first
  // markup it leaves to the events begins (`at` when it takes none).
  bool ReadsRawChildren() const { return (flags_ & kRawChildren) != 0; }
  virtual size_t ReadChildrenRaw(TXmlDriver& /*reader*/, const char* /*chunk*/, size_t at,
                                 size_t /*length*/) {
    return at;
  }

 protected:
  // Reports the current element as unknown and keeps its content for this object.
  TXmlBase* UnknownElement(TXmlDriver& reader);
  void UnknownAttribute(TXmlDriver& reader, int index);

  uint8_t flags_ = 0;
};

// An element whose content nothing reads: it takes its whole subtree silently.
class TXmlSkip final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver&) override { return this; }
};

// Drives a stack of element objects from the scanner's events.
class TXmlDriver final : public TXmlScanner {
 public:
  TXmlDriver(TXmlErrors& errors, TXmlBase& root) : errors_(errors), root_(&root) {}
  TXmlErrors& Errors() { return errors_; }
  // Parses the stream with the root object current.
  void Load(TReadStream& stream);

 protected:
  void ElementStart() override;
  void ElementEnd() override;
  size_t RawChildren(const char* chunk, size_t at, size_t length) override {
    return current_->ReadChildrenRaw(*this, chunk, at, length);
  }

 private:
  void SetCurrent(TXmlBase* object) {
    current_ = object;
    rawChildren_ = object->ReadsRawChildren();
  }

  TXmlErrors& errors_;
  TXmlBase* root_;
  TXmlBase* current_ = nullptr;
  std::vector<TXmlBase*> stack_;
};

}  // namespace vantrel
