#pragma once
// The workbook-wide shared-string table: every string cell refers to one record here by index.
//
// Each index has a slot with the string's reference count, its character count and its record;
// the record holds the character count, a form byte and the characters:
//   form 0 / 1    8-bit characters (all <= U+00FF, one byte each) / UTF-16 characters
//   form 8 / 9    the same plus font runs (formatted string)
//   form 4/5/12/13 the same as 0/1/8/9 plus an extension block
// The low bit of the form always chooses 8-bit or UTF-16 characters.
// Text goes in and comes out as UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// A run of a formatted string: from character position `first` on, the font `font` applies.
struct TFontRun {
  uint32_t first = 0;
  uint32_t font = 0;
  bool operator==(const TFontRun&) const = default;
};

class TSharedStringTable {
 public:
  TSharedStringTable();
  ~TSharedStringTable();
  TSharedStringTable(const TSharedStringTable&) = delete;
  TSharedStringTable& operator=(const TSharedStringTable&) = delete;

  // Index of an equal text (compared character for character), or a new record in the first
  // free slot (else at the end). Adds no reference.
  int AddString(std::string_view utf8);

  // New records at the end, without looking for an equal text. Start with no references.
  int AppendString(std::string_view utf8);
  int AppendFormattedString(std::string_view utf8, std::span<const TFontRun> runs,
                            std::string_view extension = {});
  int AppendRaw8(size_t count, const uint8_t* chars);
  int AppendRaw16(size_t count, const char16_t* chars);
  // UTF-16 characters with font runs (form 8 or 9 by the characters), for the binary reader.
  int AppendFormatted16(size_t count, const char16_t* chars, std::span<const TFontRun> runs,
                        std::string_view extension = {});

  // The text at index; "Index out of range" when index < 0 or index >= Count(). A released slot
  // gives empty text.
  std::string GetString(int index) const;
  void AppendStringTo(int index, std::string& out) const;

  void AddRef(int index);   // "SST String is Nil" on a released slot
  void Release(int index);  // frees the record when its count reaches 0

  int Count() const { return count_; }
  int FreeCount() const { return free_; }
  bool IsFree(int index) const;
  uint32_t RefCount(int index) const;
  int Form(int index) const;
  size_t CharCount(int index) const;
  std::vector<TFontRun> FontRuns(int index) const;

  // Rebuilds the text index from the records.
  void RebuildIndex();
  // Drops the text index (after a read, which appends without it); the next AddString rebuilds
  // it, so a workbook that is only read never pays for it.
  void DropIndex();
  void Clear();

 private:
  struct TRecord;
  // Room for one record in the current chunk (a new chunk when it is full).
  uint8_t* Allocate(size_t bytes);
  int Place(uint8_t* record, bool reuseFreeSlot, std::optional<uint32_t> hash = std::nullopt);
  int Find(std::u16string_view text, uint32_t hash) const;
  void IndexInsert(int index, uint32_t hash);
  void IndexRemove(int index);
  void Link(int index);
  void SizeBuckets(size_t entries);
  size_t Bucket(uint32_t hash) const { return hash >> bucketShift_; }
  uint32_t HashOf(int index) const;
  const uint8_t* RecordAt(int index) const;

  // Records live in chunks of kChunkBytes, one allocation for hundreds of strings instead of one
  // each (a workbook of 400,000 strings would otherwise spend megabytes on allocation headers).
  // A released record's bytes stay in its chunk until Clear.
  static constexpr size_t kChunkBytes = 64 * 1024;
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  uint8_t* chunkNext_ = nullptr;
  size_t chunkLeft_ = 0;
  // What the cell road asks of every string cell (references, character count) stays in the
  // slots, a dense array, so that it does not touch the records scattered over the chunks.
  struct TSlot {
    uint8_t* record = nullptr;  // nullptr for a released slot
    uint32_t refs = 0;
    uint32_t chars = 0;
  };
  std::vector<TSlot> slots_;  // size() is the capacity
  int count_ = 0;
  int free_ = 0;
  int firstFreeHint_ = 0;
  // Hash index, built on first AddString: bucket heads (a power of two, at least one per indexed
  // record, addressed by the top bits of the hash) and per record its hash and chain link.
  bool indexed_ = false;
  size_t indexedCount_ = 0;
  int bucketShift_ = 32;
  std::vector<int32_t> buckets_;
  std::vector<int32_t> next_;
  std::vector<uint32_t> hashes_;
};

}  // namespace vantrel
