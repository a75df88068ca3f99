/*
 * Stores every workbook string once as a packed byte record carved from large chunks, with a dense
 * slot array holding each record's pointer, reference count and character count. AddString
 * converts UTF-8 to UTF-16, hashes it and looks it up in a chained hash index; RebuildIndex builds
 * that index on the first AddString, and Place and Release keep it current. The Append methods
 * place records without a lookup. Records are never freed one by one: Release only empties a slot
 * for reuse, and only Clear returns chunk memory.
 */
#include "workbook/SharedStrings.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/SipHash.h"
#include "base/TextCodec.h"
#include "workbook/XLSError.h"

namespace vantrel {

// Record bytes: u32 characters | u8 form | [u32 run count if form & 8]
// | [u32 extension length if form & 4] | characters | runs (u32 first, u32 font) | extension.
struct TSharedStringTable::TRecord {
  // kChars and kForm are the byte offsets of the character count and the form byte. The optional
  // run-count and extension-length fields start at kFixed, so in form 13 the characters begin at 5
  // + 4 + 4 = 13.
  static constexpr size_t kChars = 0, kForm = 4, kFixed = 5;

  // Goes through memcpy because records are packed at any byte offset, so a u32 field may be
  // unaligned; the value is in host byte order, as SetU32 wrote it.
  static uint32_t U32(const uint8_t* r, size_t at) {
    uint32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
  }
  static void SetU32(uint8_t* r, size_t at, uint32_t v) { std::memcpy(r + at, &v, 4); }

  static int Form(const uint8_t* r) { return r[kForm]; }
  static bool Wide(const uint8_t* r) { return (r[kForm] & 1) != 0; }
  static uint32_t Chars(const uint8_t* r) { return U32(r, kChars); }
  static uint32_t Runs(const uint8_t* r) { return (r[kForm] & 8) ? U32(r, kFixed) : 0; }
  static size_t CharsAt(const uint8_t* r) {
    size_t at = kFixed;
    if (r[kForm] & 8) at += 4;
    if (r[kForm] & 4) at += 4;
    return at;
  }
  // Font runs follow the characters: 3 UTF-16 characters in form 9 put them at 9 + 3 * 2 = 15.
  static size_t RunsAt(const uint8_t* r) { return CharsAt(r) + Chars(r) * (Wide(r) ? 2u : 1u); }
  static char16_t CharAt(const uint8_t* r, size_t i) {
    const uint8_t* c = r + CharsAt(r);
    // An 8-bit character widens to the same UTF-16 value, so comparing and hashing give the same
    // result for either form.
    if (!Wide(r)) return c[i];
    char16_t u;
    std::memcpy(&u, c + 2 * i, 2);
    return u;
  }

  // Accepts only combinations of the wide (1), extension (4) and runs (8) bits; a form with any
  // other bit set throws.
  static void CheckForm(int form) {
    switch (form) {
      case 0:
      case 1:
      case 4:
      case 5:
      case 8:
      case 9:
      case 12:
      case 13:
        return;
      default:
        throw EXLSError("SST: Unhandled string type.");
    }
  }

  // Builds a record from characters given either as bytes (wide = false) or UTF-16 units.
  static uint8_t* Make(TSharedStringTable& table, bool wide, size_t count, const void* chars,
                       std::span<const TFontRun> runs, std::string_view extension) {
    int form = wide ? 1 : 0;
    if (!runs.empty()) form |= 8;
    if (!extension.empty()) form |= 4;
    // The header size mirrors CharsAt. For example, 3 wide characters with 2 runs and a 6-byte
    // extension give form 13, a 13-byte header and 13 + 6 + 16 + 6 = 41 bytes in all.
    size_t header = kFixed + (runs.empty() ? 0 : 4) + (extension.empty() ? 0 : 4);
    const size_t charBytes = count * (wide ? 2 : 1);
    const size_t total = header + charBytes + runs.size() * 8 + extension.size();
    uint8_t* const r = table.Allocate(total);
    SetU32(r, kChars, static_cast<uint32_t>(count));
    r[kForm] = static_cast<uint8_t>(form);
    size_t at = kFixed;
    if (!runs.empty()) SetU32(r, at, static_cast<uint32_t>(runs.size())), at += 4;
    if (!extension.empty()) SetU32(r, at, static_cast<uint32_t>(extension.size())), at += 4;
    // The copy is skipped for empty text, so an empty string needs no character pointer.
    if (charBytes) std::memcpy(r + at, chars, charBytes);
    at += charBytes;
    for (const TFontRun& run : runs) {
      SetU32(r, at, run.first);
      SetU32(r, at + 4, run.font);
      at += 8;
    }
    if (!extension.empty()) std::memcpy(r + at, extension.data(), extension.size());
    return r;
  }

  // A record for UTF-16 text: 8-bit form when every character is U+00FF or below.
  static uint8_t* FromUnits(TSharedStringTable& table, std::u16string_view units,
                            std::span<const TFontRun> runs, std::string_view extension) {
    // "é" (U+00E9) still fits in one byte. Any unit above U+00FF, a surrogate half included, makes
    // the whole record UTF-16.
    const bool narrow =
        std::all_of(units.begin(), units.end(), [](char16_t c) { return c <= 0xFF; });
    if (!narrow) return Make(table, true, units.size(), units.data(), runs, extension);
    std::string bytes(units.size(), '\0');
    for (size_t i = 0; i < units.size(); ++i) bytes[i] = static_cast<char>(units[i]);
    return Make(table, false, bytes.size(), bytes.data(), runs, extension);
  }
};

namespace {

// Slots grow by this many entries whenever count_ reaches the slot capacity.
constexpr int kCapacityStep = 255;
// 65,536 buckets to start with; the table doubles whenever the records outnumber the buckets.
constexpr int kMinBucketBits = 16;

// The hash of a text is keyed SipHash over its UTF-16 code units, whatever form the record stores
// them in: a file cannot be made to pile its strings into one bucket.
uint32_t HashUnits(std::u16string_view units) {
  // Only the top 32 bits of the 64-bit result are kept, and Bucket uses the top bits of those.
  // HashOf must feed the same units in the same order, so that a stored hash matches a looked-up
  // one.
  TSipHasher13 h(ProcessSipKey());
  for (char16_t u : units) h.AddUnit(u);
  return static_cast<uint32_t>(h.Finish() >> 32);
}

[[noreturn]] void OutOfRange() {
  throw EXLSError(TXLSErrorKind::OutOfRange, "Index out of range");
}

}  // namespace

TSharedStringTable::TSharedStringTable() = default;
TSharedStringTable::~TSharedStringTable() = default;

const uint8_t* TSharedStringTable::RecordAt(int index) const {
  if (index < 0 || index >= count_) OutOfRange();
  return slots_[static_cast<size_t>(index)].record;
}

// Recomputes the hash from a stored record, widening 8-bit characters, so it equals HashUnits of
// the text the record came from. It checks neither range nor null; RebuildIndex and Place call it
// only for occupied slots.
uint32_t TSharedStringTable::HashOf(int index) const {
  const uint8_t* r = slots_[static_cast<size_t>(index)].record;
  const uint32_t n = TRecord::Chars(r);
  TSipHasher13 h(ProcessSipKey());
  for (uint32_t i = 0; i < n; ++i) h.AddUnit(TRecord::CharAt(r, i));
  return static_cast<uint32_t>(h.Finish() >> 32);
}

int TSharedStringTable::Find(std::u16string_view text, uint32_t hash) const {
  // Walks the bucket chain through next_ until it reaches -1. The stored hash, then the character
  // count, reject most entries before the character-by-character comparison.
  for (int32_t i = buckets_[Bucket(hash)]; i >= 0; i = next_[static_cast<size_t>(i)]) {
    if (hashes_[static_cast<size_t>(i)] != hash) continue;
    const uint8_t* r = slots_[static_cast<size_t>(i)].record;
    if (TRecord::Chars(r) != text.size()) continue;
    size_t k = 0;
    while (k < text.size() && TRecord::CharAt(r, k) == text[k]) ++k;
    if (k == text.size()) return i;
  }
  return -1;
}

// Empties the buckets, enough of them for `entries` records.
void TSharedStringTable::SizeBuckets(size_t entries) {
  // For example, 100,000 entries raise bits to 17 (131,072 buckets) and bucketShift_ to 15, so
  // Bucket takes the top 17 bits of the hash. Up to 65,536 entries it stays at 16 bits.
  int bits = kMinBucketBits;
  while (bits < 31 && (size_t{1} << bits) < entries) ++bits;
  bucketShift_ = 32 - bits;
  buckets_.assign(size_t{1} << bits, -1);
}

void TSharedStringTable::Link(int index) {
  int32_t& head = buckets_[Bucket(hashes_[static_cast<size_t>(index)])];
  next_[static_cast<size_t>(index)] = head;
  head = index;
}

void TSharedStringTable::IndexInsert(int index, uint32_t hash) {
  // next_ and hashes_ follow the slot capacity, which Place may have just grown by kCapacityStep.
  if (next_.size() < slots_.size()) {
    next_.resize(slots_.size(), -1);
    hashes_.resize(slots_.size(), 0);
  }
  hashes_[static_cast<size_t>(index)] = hash;
  // Rebuilds once the indexed records would outnumber the buckets. The 65,537th insert into 65,536
  // buckets sizes for 131,074 entries, which gives 18 bits and 262,144 buckets.
  if (++indexedCount_ <= buckets_.size()) {
    Link(index);
    return;
  }
  // Twice the buckets; every record (all are indexed) is linked again from its kept hash.
  SizeBuckets(indexedCount_ * 2);
  // Relinks from the kept hashes_ without rehashing. The new index is included because Place has
  // already stored its record.
  for (int i = 0; i < count_; ++i)
    if (slots_[static_cast<size_t>(i)].record) Link(i);
}

void TSharedStringTable::IndexRemove(int index) {
  // Unlinks through a pointer to the previous link, so removing a chain head and removing an inner
  // entry are the same step. An index not found in its chain changes nothing.
  int32_t* link = &buckets_[Bucket(hashes_[static_cast<size_t>(index)])];
  while (*link >= 0) {
    if (*link == index) {
      *link = next_[static_cast<size_t>(index)];
      --indexedCount_;
      return;
    }
    link = &next_[static_cast<size_t>(*link)];
  }
}

void TSharedStringTable::RebuildIndex() {
  // Sizes the buckets for count_, released slots included, then hashes every occupied record
  // afresh.
  SizeBuckets(static_cast<size_t>(count_));
  next_.assign(slots_.size(), -1);
  hashes_.assign(slots_.size(), 0);
  indexedCount_ = 0;
  for (int i = 0; i < count_; ++i) {
    if (!slots_[static_cast<size_t>(i)].record) continue;
    hashes_[static_cast<size_t>(i)] = HashOf(i);
    Link(i);
    ++indexedCount_;
  }
  indexed_ = true;
}

void TSharedStringTable::DropIndex() {
  indexed_ = false;
  indexedCount_ = 0;
  buckets_ = {};
  next_ = {};
  hashes_ = {};
}

uint8_t* TSharedStringTable::Allocate(size_t bytes) {
  // A record too large to share a chunk without wasting much of it gets a chunk of its own.
  if (bytes > kChunkBytes / 4) {
    chunks_.emplace_back(new uint8_t[bytes]);
    return chunks_.back().get();
  }
  // Whatever is left in the old chunk is abandoned, so a record never spans two chunks.
  if (chunkLeft_ < bytes) {
    chunks_.emplace_back(new uint8_t[kChunkBytes]);  // every byte is written before it is read
    chunkNext_ = chunks_.back().get();
    chunkLeft_ = kChunkBytes;
  }
  uint8_t* const r = chunkNext_;
  chunkNext_ += bytes;
  chunkLeft_ -= bytes;
  return r;
}

int TSharedStringTable::Place(uint8_t* record, bool reuseFreeSlot, std::optional<uint32_t> hash) {
  int index = -1;
  // Only AddString asks for reuse. The scan starts at firstFreeHint_, which Release lowers to the
  // smallest freed index and each reuse moves past the slot it took.
  if (reuseFreeSlot && free_ > 0) {
    for (int i = firstFreeHint_; i < count_; ++i) {
      if (!slots_[static_cast<size_t>(i)].record) {
        index = i;
        break;
      }
    }
  }
  if (index >= 0) {
    --free_;
    firstFreeHint_ = index + 1;
  } else {
    if (count_ == static_cast<int>(slots_.size())) slots_.resize(slots_.size() + kCapacityStep);
    index = count_++;
  }
  // The character count is cached in the slot so CharCount never touches the record; references
  // start at 0.
  slots_[static_cast<size_t>(index)] = {record, 0, TRecord::Chars(record)};
  // AddString passes the hash it already computed. The Append paths hash only while an index
  // exists, which it does not after DropIndex.
  if (indexed_) IndexInsert(index, hash ? *hash : HashOf(index));
  return index;
}

int TSharedStringTable::AddString(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  // Builds the index on demand, so the lookup also sees every record that was appended while the
  // index was dropped.
  if (!indexed_) RebuildIndex();
  const uint32_t hash = HashUnits(units);
  const int found = Find(units, hash);
  if (found >= 0) return found;
  // A new text is placed with its already computed hash and may fill a released slot.
  return Place(TRecord::FromUnits(*this, units, {}, {}), true, hash);
}

int TSharedStringTable::AppendString(std::string_view utf8) {
  // No lookup is made, so equal texts may occupy several indexes.
  return Place(TRecord::FromUnits(*this, Utf8ToUtf16(utf8), {}, {}), false);
}

int TSharedStringTable::AppendFormattedString(std::string_view utf8, std::span<const TFontRun> runs,
                                              std::string_view extension) {
  return Place(TRecord::FromUnits(*this, Utf8ToUtf16(utf8), runs, extension), false);
}

// The bytes are stored as 8-bit characters exactly as given, with no conversion.
int TSharedStringTable::AppendRaw8(size_t count, const uint8_t* chars) {
  return Place(TRecord::Make(*this, false, count, chars, {}, {}), false);
}

int TSharedStringTable::AppendRaw16(size_t count, const char16_t* chars) {
  return Place(TRecord::Make(*this, true, count, chars, {}, {}), false);
}

int TSharedStringTable::AppendFormatted16(size_t count, const char16_t* chars,
                                          std::span<const TFontRun> runs,
                                          std::string_view extension) {
  return Place(TRecord::Make(*this, true, count, chars, runs, extension), false);
}

void TSharedStringTable::AppendStringTo(int index, std::string& out) const {
  const uint8_t* r = RecordAt(index);
  // A released slot appends nothing, which gives empty text.
  if (!r) return;
  // An unknown form byte throws instead of being decoded.
  TRecord::CheckForm(TRecord::Form(r));
  const uint32_t n = TRecord::Chars(r);
  const uint8_t* c = r + TRecord::CharsAt(r);
  if (!TRecord::Wide(r)) {
    AppendLatin1AsUtf8(c, n, out);
    return;
  }
  AppendUtf16LEAsUtf8(c, n, out);
}

std::string TSharedStringTable::GetString(int index) const {
  std::string out;
  AppendStringTo(index, out);
  return out;
}

bool TSharedStringTable::IsFree(int index) const {
  return RecordAt(index) == nullptr;
}

uint32_t TSharedStringTable::RefCount(int index) const {
  // A released slot reports 0 references instead of throwing.
  return RecordAt(index) ? slots_[static_cast<size_t>(index)].refs : 0;
}

int TSharedStringTable::Form(int index) const {
  const uint8_t* r = RecordAt(index);
  if (!r) throw EXLSError("SST String is Nil");
  return TRecord::Form(r);
}

size_t TSharedStringTable::CharCount(int index) const {
  // Reads only the cached count in the slot, so a released slot gives 0 without touching any
  // record.
  if (index < 0 || index >= count_) OutOfRange();
  return slots_[static_cast<size_t>(index)].chars;
}

std::vector<TFontRun> TSharedStringTable::FontRuns(int index) const {
  const uint8_t* r = RecordAt(index);
  std::vector<TFontRun> runs;
  if (!r) return runs;
  // A form without bit 8 has 0 runs and gives an empty list.
  const uint32_t n = TRecord::Runs(r);
  size_t at = TRecord::RunsAt(r);
  for (uint32_t i = 0; i < n; ++i, at += 8)
    runs.push_back({TRecord::U32(r, at), TRecord::U32(r, at + 4)});
  return runs;
}

void TSharedStringTable::AddRef(int index) {
  if (!RecordAt(index)) throw EXLSError("SST String is Nil");
  ++slots_[static_cast<size_t>(index)].refs;
}

void TSharedStringTable::Release(int index) {
  if (!RecordAt(index)) throw EXLSError("SST String is Nil");
  TSlot& slot = slots_[static_cast<size_t>(index)];
  // A count of 0 or 1 both free the slot, so a string added with no reference is freed by one
  // Release.
  if (slot.refs > 1) {
    --slot.refs;
    return;
  }
  // The slot is unlinked first, so Find never reaches a slot whose record pointer is null.
  if (indexed_) IndexRemove(index);
  slots_[static_cast<size_t>(index)] = {};  // its bytes stay in their chunk until Clear
  // Freeing the last index shrinks count_ by one, so that index then reads as out of range.
  // Freeing any other index leaves a free slot for AddString.
  if (index == count_ - 1) {
    --count_;
  } else {
    ++free_;
    firstFreeHint_ = std::min(firstFreeHint_, index);
  }
}

void TSharedStringTable::Clear() {
  // Freeing the chunks frees every record at once; the index holds only slot numbers and is
  // dropped after.
  slots_.clear();
  chunks_.clear();
  chunkNext_ = nullptr;
  chunkLeft_ = 0;
  count_ = 0;
  free_ = 0;
  firstFreeHint_ = 0;
  DropIndex();
}

}  // namespace vantrel
