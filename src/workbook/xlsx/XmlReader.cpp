#include "workbook/xlsx/XmlReader.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

// A chunk starts at 32,768 bytes and is extended up to the end of the tag it stops in. It starts
// with room for 65,535 bytes and grows (doubling) when one element's text needs more: a cell may
// hold 32,767 characters, up to about 260 KB of escaped UTF-8. It never grows beyond the part's
// own size, so a part cannot make it larger than itself.
constexpr size_t kChunkSize = 32768;
constexpr size_t kFirstChunkCapacity = 65535;
// Takes of kDirectTake bytes or more bypass the look-ahead buffer; smaller ones refill it with
// kAheadSize bytes.
constexpr size_t kAheadSize = 4096;
constexpr size_t kDirectTake = 4096;

// Caps on the shape of a part, far above what real parts use (the deepest nesting seen in
// workbooks is 11 levels, the most attributes on one element 23, the most namespace declarations
// in scope 9). They keep a hostile part from growing the driver's stack, the attribute array or
// the namespace lookups without bound.
constexpr int kMaxDepth = 256;
constexpr int kMaxAttributes = 1024;
constexpr size_t kMaxBindings = 128;

// What a byte means inside a tag, after its name.
enum TTagByte : uint8_t { tbOther = 0, tbSpace, tbEquals, tbQuote, tbSlash, tbQuestion, tbClose };

struct TTagBytes {
  uint8_t kind[256] = {};
  constexpr TTagBytes() {
    kind[static_cast<uint8_t>(' ')] = kind[static_cast<uint8_t>('\t')] = tbSpace;
    kind[static_cast<uint8_t>('\n')] = kind[static_cast<uint8_t>('\r')] = tbSpace;
    kind[static_cast<uint8_t>('=')] = tbEquals;
    kind[static_cast<uint8_t>('"')] = kind[static_cast<uint8_t>('\'')] = tbQuote;
    kind[static_cast<uint8_t>('/')] = tbSlash;
    kind[static_cast<uint8_t>('?')] = tbQuestion;
    kind[static_cast<uint8_t>('>')] = tbClose;
  }
};
constexpr TTagBytes kTagBytes;

[[noreturn]] void UnexpectedEnd() {
  throw EXLSError("Unexcpected end of file in XML");
}

}  // namespace

uint32_t XmlSumHash(std::string_view name) {
  uint32_t h = 0;
  for (const char c : name) h += static_cast<uint8_t>(c);
  return h;
}

uint32_t XmlSecondHash(std::string_view name) {
  uint32_t h = 0, a = 63689;
  for (const char c : name) {
    h = h * a + static_cast<uint8_t>(c);
    a *= 378551;
  }
  return h;
}

// ---- TXmlAttributeList ----

void TXmlAttributeList::Add(std::string_view name, std::string_view value) {
  if (count_ == kMaxAttributes)
    throw EXLSError(TXLSErrorKind::Limit,
                    Format("XML element with more than %d attributes", kMaxAttributes));
  if (static_cast<size_t>(count_) == items_.size()) items_.resize(items_.size() + 255);
  TItem& item = items_[static_cast<size_t>(count_++)];
  if (name.size() > 6 && name[0] == 'x' && name.compare(0, 6, "xmlns:") == 0)
    declaresNamespace_ = true;
  item.name = name;
  item.value = value;
  item.decoded = false;
}

std::string_view TXmlAttributeList::Value(int i) {
  TItem& item = items_[static_cast<size_t>(i)];
  if (item.decoded) return item.scratch;
  if (!FindXmlByte(item.value.data(), item.value.data() + item.value.size(), '&'))
    return item.value;
  item.scratch.clear();
  XmlDecodeAppend(item.value, item.scratch);
  item.decoded = true;
  return item.scratch;
}

bool TXmlAttributeList::Find(std::string_view name, std::string_view& value) {
  for (int i = 0; i < count_; ++i) {
    if (Name(i) == name) {
      value = Value(i);
      return true;
    }
  }
  return false;
}

// ---- TXmlScanner ----

TXmlScanner::TXmlScanner() = default;
TXmlScanner::~TXmlScanner() = default;

std::string TXmlScanner::QualifiedName() const {
  if (prefix_.empty()) return std::string(local_);
  std::string q(prefix_);
  q.push_back(':');
  q.append(local_);
  return q;
}

uint32_t TXmlScanner::SumHash() const {
  uint32_t h = XmlSumHash(local_);
  if (!prefix_.empty()) h += XmlSumHash(prefix_) + 58;
  return h;
}

uint32_t TXmlScanner::SecondHash() const {
  if (prefix_.empty()) return XmlSecondHash(local_);
  std::string q = QualifiedName();
  return XmlSecondHash(q);
}

std::string_view TXmlScanner::Text() {
  if (textDecoded_) return text_;
  if (!FindXmlByte(rawText_.data(), rawText_.data() + rawText_.size(), '&')) return rawText_;
  text_.clear();
  XmlDecodeAppend(rawText_, text_);
  textDecoded_ = true;
  return text_;
}

void TXmlScanner::ProcessingInstruction() {
  if (local_ != "xml" || !prefix_.empty()) return;
  std::string_view encoding;
  if (!attributes_.Find("encoding", encoding)) return;
  if (!SameTextIgnoringCase(encoding, "utf-8")) {
    throw EXLSError(TXLSErrorKind::Unsupported,
                    Format("Unsupported encoding of xml: \"%.*s\". Must be utf-8",
                           static_cast<int>(encoding.size()), encoding.data()));
  }
}

// Bytes come from the look-ahead buffer while it holds some. Once it is empty, a large take (a
// chunk) reads straight from the stream into the caller's buffer, sparing the part's bytes one
// copy; small takes (the bytes that extend a chunk to the end of its tag) refill the buffer with
// a little only, so the next chunk again reads straight from the stream.
size_t TXmlScanner::Take(char* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (aheadPos_ == aheadLength_) {
      if (streamEnded_) break;
      if (count - done >= kDirectTake) {
        const size_t n = stream_->Read(out + done, count - done);
        if (n == 0) {
          streamEnded_ = true;
          break;
        }
        done += n;
        continue;
      }
      aheadPos_ = 0;
      aheadLength_ = stream_->Read(ahead_.get(), kAheadSize);
      if (aheadLength_ == 0) {
        streamEnded_ = true;
        break;
      }
    }
    const size_t n = std::min(count - done, aheadLength_ - aheadPos_);
    std::memcpy(out + done, ahead_.get() + aheadPos_, n);
    aheadPos_ += n;
    done += n;
  }
  return done;
}

int TXmlScanner::TakeByte() {
  char c;
  return Take(&c, 1) == 1 ? static_cast<uint8_t>(c) : -1;
}

// Extends a full chunk until it ends after an end tag ("<" "/" ... ">") or an empty-element tag
// ("/" ">"). The part ending first is the last chunk; if it ends before the size it declared, it
// was cut short.
size_t TXmlScanner::ExtendChunk(size_t length) {
  char* b = chunk_.get();
  const void* lt = nullptr;
  for (size_t i = length; i > 0; --i) {
    if (b[i - 1] == '<') {
      lt = b + i - 1;
      break;
    }
  }
  size_t lastLt = lt ? static_cast<size_t>(static_cast<const char*>(lt) - b) : SIZE_MAX;
  for (;;) {
    const int c = TakeByte();
    if (c < 0) {
      if (consumed_ < declaredSize_) UnexpectedEnd();
      return length;
    }
    if (length == chunkCapacity_) b = GrowChunk(length);
    b[length++] = static_cast<char>(c);
    ++consumed_;
    if (c == '<') {
      lastLt = length - 1;
    } else if (c == '>') {
      if (length >= 2 && b[length - 2] == '/') return length;
      if (lastLt != SIZE_MAX && lastLt + 1 < length && b[lastLt + 1] == '/') return length;
    }
  }
}

// Doubles the chunk's room, keeping its first `length` bytes, up to the part's declared size (at
// least the first capacity). A chunk already that large cannot hold the element: the part is cut
// short or malformed.
char* TXmlScanner::GrowChunk(size_t length) {
  const size_t bound =
      std::max(kFirstChunkCapacity, declaredSize_ > 0 ? static_cast<size_t>(declaredSize_) : 0);
  if (chunkCapacity_ >= bound) UnexpectedEnd();
  const size_t capacity = std::min(bound, chunkCapacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity + 1]);
  std::memcpy(grown.get(), chunk_.get(), length);
  chunk_ = std::move(grown);
  chunkCapacity_ = capacity;
  return chunk_.get();
}

void TXmlScanner::Parse(TReadStream& stream) {
  stream_ = &stream;
  chunk_.reset(new char[kFirstChunkCapacity + 1]);
  chunkCapacity_ = kFirstChunkCapacity;
  ahead_.reset(new char[kAheadSize]);
  aheadPos_ = aheadLength_ = 0;
  streamEnded_ = false;
  declaredSize_ = stream.Size();
  consumed_ = 0;
  bindings_.clear();
  resolvedValid_ = false;
  otherRelationshipPrefixes_ = 0;
  depth_ = 0;
  struct TRelease {
    TXmlScanner* s;
    ~TRelease() {
      s->chunk_.reset();
      s->ahead_.reset();
      s->stream_ = nullptr;
    }
  } release{this};
  bool first = true;
  while (!stop_) {
    size_t length = Take(chunk_.get(), kChunkSize);
    consumed_ += static_cast<int64_t>(length);
    if (first) RejectUtf16(length);
    first = false;
    if (length == kChunkSize && !(aheadPos_ == aheadLength_ && streamEnded_)) {
      length = ExtendChunk(length);
    } else if (consumed_ < declaredSize_) {
      UnexpectedEnd();  // the stream ended before its declared size
    }
    if (length < 3) break;
    ScanChunk(length);
    if (length < kChunkSize) break;
  }
}

// A part in UTF-16 would scan as bytes into nothing and read as an empty part; it is refused like
// any other encoding than UTF-8, with the encoding its declaration names.
void TXmlScanner::RejectUtf16(size_t length) {
  const auto* b = reinterpret_cast<const uint8_t*>(chunk_.get());
  if (length < 4) return;
  const bool bom = (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE);
  const bool bigEndian = b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?';
  const bool littleEndian = b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0;
  if (!bom && !bigEndian && !littleEndian) return;
  // The declaration as ASCII: the non-zero bytes up to its end.
  std::string ascii;
  for (size_t i = 0; i < length && ascii.size() < 512; ++i) {
    if (b[i] != 0 && b[i] < 0x80) ascii.push_back(static_cast<char>(b[i]));
    if (ascii.size() >= 2 && ascii.compare(ascii.size() - 2, 2, "?>") == 0) break;
  }
  std::string encoding = "UTF-16";
  const size_t at = ascii.find("encoding=");
  if (at != std::string::npos && at + 10 < ascii.size()) {
    const char quote = ascii[at + 9];
    const size_t end = ascii.find(quote, at + 10);
    if ((quote == '"' || quote == '\'') && end != std::string::npos)
      encoding = ascii.substr(at + 10, end - at - 10);
  }
  throw EXLSError(TXLSErrorKind::Unsupported,
                  Format("Unsupported encoding of xml: \"%s\". Must be utf-8", encoding.c_str()));
}

void TXmlScanner::EnterElement() {
  if (++depth_ > kMaxDepth)
    throw EXLSError(TXLSErrorKind::Limit,
                    Format("XML elements nested deeper than %d levels", kMaxDepth));
}

void TXmlScanner::SetName(size_t start, size_t end) {
  const char* b = chunk_.get();
  // The prefix ends at the last ":" of the name.
  size_t colon = SIZE_MAX;
  for (size_t i = end; i > start; --i) {
    if (b[i - 1] == ':') {
      colon = i - 1;
      break;
    }
  }
  if (colon == SIZE_MAX) {
    prefix_ = {};
    local_ = std::string_view(b + start, end - start);
  } else {
    prefix_ = std::string_view(b + start, colon - start);
    local_ = std::string_view(b + colon + 1, end - colon - 1);
  }
}

void TXmlScanner::BindNamespaces() {
  for (int i = 0; i < attributes_.Count(); ++i) {
    const std::string_view name = attributes_.Name(i);
    if (name.size() <= 6 || name[0] != 'x' || name.compare(0, 6, "xmlns:") != 0) continue;
    const std::string_view uri = attributes_.Value(i);
    const int kind = uri == mainNamespace_ ? 1 : uri == kRelationshipsNamespace ? 2 : 0;
    if (bindings_.size() == kMaxBindings) {
      throw EXLSError(
          TXLSErrorKind::Limit,
          Format("XML with more than %d namespace declarations in scope", int{kMaxBindings}));
    }
    bindings_.push_back({std::string(name.substr(6)), std::string(uri), kind, depth_ + 1});
    resolvedValid_ = false;
    if (kind == 2 && name.substr(6) != "r") ++otherRelationshipPrefixes_;
  }
  if (otherRelationshipPrefixes_ == 0) return;
  // P:id with P bound to the relationships namespace reads as r:id.
  for (int i = 0; i < attributes_.Count(); ++i) {
    const std::string_view name = attributes_.Name(i);
    if (name.size() < 4 || name.compare(name.size() - 3, 3, ":id") != 0) continue;
    const std::string_view p = name.substr(0, name.size() - 3);
    for (size_t k = bindings_.size(); k > 0; --k) {
      if (bindings_[k - 1].prefix == p) {
        if (bindings_[k - 1].kind == 2) attributes_.items_[static_cast<size_t>(i)].name = "r:id";
        break;
      }
    }
  }
}

std::string_view TXmlScanner::NamespaceOf(std::string_view prefix) const {
  for (size_t k = bindings_.size(); k > 0; --k)
    if (bindings_[k - 1].prefix == prefix) return bindings_[k - 1].uri;
  return {};
}

// Parts that use a prefix use it on nearly every element: the last answer is kept until the
// bindings in scope change.
void TXmlScanner::ResolveGivenPrefix() {
  if (!resolvedValid_ || prefix_ != resolvedPrefix_) {
    resolvedPrefix_.assign(prefix_);
    resolvedMain_ = false;
    for (size_t k = bindings_.size(); k > 0; --k) {
      if (bindings_[k - 1].prefix == prefix_) {
        resolvedMain_ = bindings_[k - 1].kind == 1;
        break;
      }
    }
    resolvedValid_ = true;
  }
  if (resolvedMain_) prefix_ = {};
}

void TXmlScanner::DropEndedBindings() {
  while (!bindings_.empty() && bindings_.back().depth > depth_) {
    if (bindings_.back().kind == 2 && bindings_.back().prefix != "r") --otherRelationshipPrefixes_;
    bindings_.pop_back();
    resolvedValid_ = false;
  }
}

// The text of the start tag that ended just before `from`: every byte up to the next "<". A
// CDATA section there belongs to the text too (its content taken as it stands), together with
// the text after it.
size_t TXmlScanner::TakeText(size_t from, size_t length) {
  const char* b = chunk_.get();
  const char* lt = FindXmlByte(b + from, b + length, '<');
  size_t end = lt ? static_cast<size_t>(lt - b) : length;
  rawText_ = std::string_view(b + from, end - from);
  textDecoded_ = false;
  static constexpr std::string_view kCData = "<![CDATA[";
  if (end + kCData.size() > length || b[end + 1] != '!' ||
      std::memcmp(b + end, kCData.data(), kCData.size()) != 0) {
    hasText_ = end > from;
    return end;
  }
  text_.clear();
  XmlDecodeAppend(rawText_, text_);
  while (end + kCData.size() <= length && std::memcmp(b + end, kCData.data(), kCData.size()) == 0) {
    const size_t start = end + kCData.size();
    size_t close = SIZE_MAX;
    for (size_t i = start; i + 2 < length; ++i) {
      if (b[i] == ']' && b[i + 1] == ']' && b[i + 2] == '>') {
        close = i;
        break;
      }
    }
    if (close == SIZE_MAX) UnexpectedEnd();
    text_.append(b + start, close - start);
    const size_t next = close + 3;
    lt = FindXmlByte(b + next, b + length, '<');
    end = lt ? static_cast<size_t>(lt - b) : length;
    XmlDecodeAppend(std::string_view(b + next, end - next), text_);
  }
  textDecoded_ = true;
  hasText_ = true;
  return end;
}

// "<!": a comment up to "-->" (or, unterminated, the rest of the chunk), a CDATA section that
// belongs to no text up to "]]>", or another declaration up to its ">". A document type
// declaration is refused: its entities could expand a few bytes into gigabytes, and no part of a
// workbook has one.
size_t TXmlScanner::SkipDeclaration(size_t lt, size_t length) {
  const char* b = chunk_.get();
  if (lt + 9 <= length && SameTextIgnoringCase(std::string_view(b + lt, 9), "<!DOCTYPE"))
    throw EXLSError(TXLSErrorKind::Unsupported,
                    "Document type declarations (<!DOCTYPE) are not allowed in XML");
  if (lt + 3 < length && b[lt + 2] == '-' && b[lt + 3] == '-') {
    const size_t start = lt + 4;
    for (size_t i = start; i + 2 < length; ++i) {
      if (b[i] == '-' && b[i + 1] == '-' && b[i + 2] == '>') {
        Comment(std::string_view(b + start, i - start));
        return i + 3;
      }
    }
    return length;
  }
  if (lt + 9 <= length && std::memcmp(b + lt, "<![CDATA[", 9) == 0) {
    for (size_t i = lt + 9; i + 2 < length; ++i)
      if (b[i] == ']' && b[i + 1] == ']' && b[i + 2] == '>') return i + 3;
    return length;
  }
  int brackets = 0;
  for (size_t i = lt + 2; i < length; ++i) {
    if (b[i] == '[') {
      ++brackets;
    } else if (b[i] == ']') {
      if (brackets > 0) --brackets;
    } else if (b[i] == '>' && brackets == 0) {
      return i + 1;
    }
  }
  return length;
}

void TXmlScanner::ScanChunk(size_t length) {
  const char* b = chunk_.get();
  size_t p = 0;
  while (p < length && !stop_) {
    const char* found = FindXmlByte(b + p, b + length, '<');
    if (!found) {
      if (length - p >= 3) {
        for (size_t i = p; i < length; ++i)
          if (!IsXmlSpace(b[i])) throw EXLSError("Syntax error in XML: can not find \"<\"");
      }
      return;
    }
    const size_t lt = static_cast<size_t>(found - b);
    if (rawChildren_) {
      const size_t next = RawChildren(b, lt, length);
      if (next != lt) {
        p = next;
        continue;
      }
    }
    if (lt + 1 >= length) UnexpectedEnd();
    const char c1 = b[lt + 1];

    // Short forms: a one-byte element name without attributes, such as a cell's value.
    if (lt + 2 < length && b[lt + 2] == '>' && c1 != '/' && c1 != '!' && c1 != '?') {
      prefix_ = {};
      local_ = std::string_view(b + lt + 1, 1);
      attributes_.Clear();
      p = TakeText(lt + 3, length);
      EnterElement();
      ElementStart();
      continue;
    }
    if (c1 == '/' && lt + 3 < length && b[lt + 3] == '>') {
      prefix_ = {};
      local_ = std::string_view(b + lt + 2, 1);
      hasText_ = false;
      ElementEnd();
      if (depth_ > 0) --depth_;
      UnbindNamespaces();
      p = lt + 4;
      continue;
    }
    if (c1 == '!') {
      p = SkipDeclaration(lt, length);
      continue;
    }

    const bool endTag = c1 == '/';
    size_t j = lt + 1 + (endTag ? 1 : 0);
    while (j < length && IsXmlSpace(b[j])) ++j;
    const size_t nameStart = j;
    while (j < length && !IsXmlSpace(b[j]) && b[j] != '>') ++j;
    if (j >= length) UnexpectedEnd();
    size_t nameEnd = j;
    bool empty = false;
    if (nameEnd > nameStart && b[nameEnd - 1] == '/') {
      --nameEnd;
      empty = true;
    }
    bool pi = nameEnd > nameStart && b[nameStart] == '?';

    // Attributes up to the closing ">".
    attributes_.Clear();
    size_t attributeStart = j;
    bool equals = false;
    size_t equalsAt = 0;
    for (;; ++j) {
      if (j >= length) UnexpectedEnd();
      const char c = b[j];
      const uint8_t kind = kTagBytes.kind[static_cast<uint8_t>(c)];
      if (kind == tbOther) continue;
      if (kind == tbClose) break;
      switch (kind) {
        case tbSpace:
          attributeStart = j + 1;
          break;
        case tbEquals:
          equals = true;
          equalsAt = j;
          break;
        case tbQuote: {
          const char* q = FindXmlByte(b + j + 1, b + length, c);
          if (!q) UnexpectedEnd();
          const size_t close = static_cast<size_t>(q - b);
          if (equals) {
            const size_t nameFrom = attributeStart <= equalsAt ? attributeStart : equalsAt;
            attributes_.Add(std::string_view(b + nameFrom, equalsAt - nameFrom),
                            std::string_view(b + j + 1, close - j - 1));
            equals = false;
          }
          j = close;
          break;
        }
        case tbSlash:
          empty = true;
          break;
        case tbQuestion:
          pi = true;
          break;
        default:
          break;
      }
    }
    const size_t gt = j;

    if (pi) {
      size_t s = nameStart;
      if (s < nameEnd && b[s] == '?') ++s;
      SetName(s, nameEnd);
      hasText_ = false;
      ProcessingInstruction();
      p = gt + 1;
      continue;
    }
    SetName(nameStart, nameEnd);
    if (endTag) {
      ResolvePrefix();
      hasText_ = false;
      ElementEnd();
      if (depth_ > 0) --depth_;
      UnbindNamespaces();
      p = gt + 1;
      continue;
    }
    if (!mainNamespace_.empty()) {
      // Only a tag that declares a prefix, or one under a second prefix of the relationships
      // namespace, has anything to bind.
      if (attributes_.DeclaresNamespace() || otherRelationshipPrefixes_ != 0) BindNamespaces();
      ResolvePrefix();
    }
    if (empty) {
      hasText_ = false;
      rawText_ = {};
      textDecoded_ = false;
      p = gt + 1;
    } else {
      p = TakeText(gt + 1, length);
    }
    EnterElement();
    ElementStart();
    if (empty) {
      ElementEnd();
      --depth_;
      UnbindNamespaces();
    }
  }
}

// ---- TXmlErrors ----

std::string TXmlErrors::Message(TKind kind, std::string_view name, int row) {
  return Format("Row %d: ", row) +
         Format(kind == TKind::Element ? "Unknown Element \"%.*s\"" : "Unknown Attribute \"%.*s\"",
                static_cast<int>(name.size()), name.data());
}

void TXmlErrors::Report(TKind kind, std::string_view name, int row) {
  if (handler_) {
    handler_(user_, kind, name, row);
    return;
  }
  if (kind == TKind::Element) throw EXLSError(Message(kind, name, row));
}

// ---- TXmlBase ----

TXmlBase* TXmlBase::HandleElement(TXmlDriver&) {
  return this;
}

TXmlBase* TXmlBase::UnknownElement(TXmlDriver& reader) {
  reader.Errors().Report(TXmlErrors::TKind::Element, reader.QualifiedName(), 0);
  return this;
}

void TXmlBase::UnknownAttribute(TXmlDriver& reader, int index) {
  reader.Errors().Report(TXmlErrors::TKind::Attribute, reader.Attributes().Name(index), 0);
}

// ---- TXmlDriver ----

void TXmlDriver::Load(TReadStream& stream) {
  stack_.clear();
  SetCurrent(root_);
  Reset();
  Parse(stream);
}

void TXmlDriver::ElementStart() {
  stack_.push_back(current_);
  SetCurrent(current_->HandleElement(*this));
  if (Attributes().Count() > 0) current_->AssignAttributes(*this);
}

void TXmlDriver::ElementEnd() {
  // An end tag without its start (malformed markup) is ignored.
  if (stack_.empty()) return;
  SetCurrent(stack_.back());
  stack_.pop_back();
  current_->ChildEnded(*this);
}

}  // namespace vantrel
