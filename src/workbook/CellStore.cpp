/*
 * Holds a worksheet's cells as packed bytes. Rows are grouped 256 to a block, and each block keeps
 * its rows back to back in one buffer with a per-row offset. A row is a 16-byte header followed by
 * a cell vector of gap bytes (0x80 + n empty columns) and groups (count, kind byte, values), so a
 * run of same-kind cells shares one header. The Store methods compact each value; StoreCell then
 * appends it at the row's end, or rebuilds the row when the column is an earlier one. Locate,
 * FindCell and TRowCells decode cells back, and any move of row bytes bumps a generation that
 * invalidates the shared lookup cursor.
 */
#include "workbook/CellStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/NumberText.h"
#include "base/TextCodec.h"
#include "workbook/CellEncoding.h"
#include "workbook/SharedStrings.h"
#include "workbook/XLSError.h"

namespace vantrel {
using namespace cellcode;
namespace {

// Row header layout.
constexpr size_t kVecLen = 0;     // u32
// One past the highest column the row's vector describes; a store to a column below it must
// rebuild the row.
constexpr size_t kCovered = 4;    // u16
// Offset in the vector of the row's last group, or kNoGroup. Gaps are only written before a group,
// so this group always ends the vector.
constexpr size_t kLastGroup = 6;  // u32
constexpr size_t kFlags = 10;     // u8
constexpr size_t kRowStyle = 11;  // u16
constexpr size_t kLevel = 13;     // u8
constexpr size_t kHeight = 14;    // u16
constexpr size_t kHeader = 16;
constexpr uint32_t kNoGroup = 0xFFFFFFFF;

// A count or gap byte holds at most 127, because bit 0x80 is what tells a gap byte from a group
// count.
constexpr int kMaxGroupCount = 127;
// A variable group is its count byte, its kind byte and a u32 length, followed by the value bytes.
constexpr size_t kVariableHeader = 6;  // count, kind, u32 length

// Value size of a fixed kind without its style; -1 for kinds that are not fixed.
constexpr int kFixedSize[32] = {-1, 0,  1,  2,  4,  4,  4,  4,  8,  2,  4,  1,  1,  -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Throws for a kind the table marks -1; a style flag adds two bytes ahead of the value.
uint32_t FixedSize(uint8_t kindByte) {
  const int size = kFixedSize[kindByte & kKindMask];
  if (size < 0) InvalidXLateCode();
  return static_cast<uint32_t>(size) + ((kindByte & kStyleFlag) ? 2u : 0u);
}

// Columns and rows are 0-based and bounded by the store's limits, and the check runs before any
// block or row is created.
void CheckPosition(int col, int row) {
  if (col < 0 || col > TXLSCellStore::kMaxCol || row < 0 || row > TXLSCellStore::kMaxRow)
    throw EXLSError(TXLSErrorKind::OutOfRange, "Invalid cell position");
}

// Writes a run of empty columns as gap bytes of at most 127 columns each: a gap of 130 becomes
// 0x80+127 followed by 0x80+3.
void AppendGap(std::vector<uint8_t>& out, int gap) {
  while (gap > 0) {
    const int n = std::min(gap, kMaxGroupCount);
    out.push_back(static_cast<uint8_t>(0x80 + n));
    gap -= n;
  }
}

// The number of bytes AppendGap writes for the same gap: 0 for no gap, 2 for a gap of 130.
size_t GapBytes(int gap) {
  return static_cast<size_t>((gap + kMaxGroupCount - 1) / kMaxGroupCount);
}

// The byte buffer of a block. Unlike a vector it leaves the bytes it grows by uninitialised: every
// append writes them at once, and clearing them first was the largest single cost of storing a
// cell. Capacity grows only as the callers ask (reserve), so the memory held is the same.
class TRowBytes {
 public:
  TRowBytes() = default;
  // Copying is deleted because the buffer owns its malloc'd bytes and frees them once, in the
  // destructor.
  TRowBytes(const TRowBytes&) = delete;
  TRowBytes& operator=(const TRowBytes&) = delete;
  ~TRowBytes() { std::free(data_); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  // Grows only: a reserve at or below the current capacity does nothing.
  void reserve(size_t n) {
    if (n > capacity_) Reallocate(n);
  }
  // New bytes are left as they are: the caller writes them.
  void resize(size_t n) {
    reserve(n);
    size_ = n;
  }
  // Gives the spare bytes back; a buffer of size 0 is freed and its data becomes null.
  void shrink_to_fit() {
    if (capacity_ > size_) Reallocate(size_);
  }

 private:
  // realloc keeps the bytes up to the smaller size, so rows already written survive a move. Any
  // pointer into the old data is stale afterwards, which is why callers take the row pointer again
  // after each growth.
  void Reallocate(size_t n) {
    if (n == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    auto* p = static_cast<uint8_t*>(std::realloc(data_, n));
    // A failed realloc leaves the old buffer in place and reports the failure as std::bad_alloc.
    if (!p) throw std::bad_alloc();
    data_ = p;
    capacity_ = n;
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace

// One block of 256 rows. offsets[i] is where the row with low byte i starts in buf, or -1 while
// that row has no header; rows lie in the buffer in the order they were created, not by row
// number.
struct TXLSCellStore::TBlock {
  TRowBytes buf;
  int32_t offsets[256];
  TBlock() { std::fill(std::begin(offsets), std::end(offsets), -1); }
};

// Where the last lookup ended: the group that covered the column, so that a walk to the right
// can go on from there.
struct TXLSCellStore::TCursor {
  uint64_t storeGeneration = 0;  // bumped whenever row bytes move
  uint64_t generation = 0;       // the store generation this cursor was taken at
  // The row, vector position and first column of the group the last lookup ended in. Locate uses
  // them only while generation still equals storeGeneration.
  int row = -1;
  size_t groupPos = 0;
  int groupCol = 0;
};

// ---- store ---------------------------------------------------------------------------------

TXLSCellStore::TXLSCellStore(TSharedStringTable* strings)
    : strings_(strings), cursor_(std::make_unique<TCursor>()) {}

TXLSCellStore::~TXLSCellStore() = default;

// Dropping every block also frees the block currentBlock_ pointed into, so that pointer is
// cleared. Bumping the generation stops a cursor taken earlier from resuming into freed bytes.
void TXLSCellStore::Clear() {
  blocks_.clear();
  appendRow_ = -1;
  maxRow_ = maxCol_ = lastBlock_ = -1;
  currentBlock_ = nullptr;
  ++cursor_->storeGeneration;
}

// An estimate of the memory held, counting capacities rather than sizes of the block vector and of
// each block buffer.
size_t TXLSCellStore::MemoryBytes() const {
  size_t bytes = sizeof(*this) + sizeof(TCursor) + blocks_.capacity() * sizeof(blocks_[0]);
  for (const auto& b : blocks_)
    if (b) bytes += sizeof(TBlock) + b->buf.capacity();
  return bytes;
}

// Picks the narrowest stored kind for x and puts the integer to store in *compacted; a null
// pointer discards that integer.
uint8_t TXLSCellStore::CompactKind(double x, int32_t* compacted) {
  int32_t dummy;
  int32_t& n_out = compacted ? *compacted : dummy;
  // NaN and infinities keep their 8 bytes.
  if (!std::isfinite(x)) return ckDouble;
  if (x == std::trunc(x)) {
    // Whole numbers in range go to the smallest signed width that holds them; whole numbers out of
    // range stay doubles.
    if (x >= -2147483646.0 && x <= 2147483647.0) {
      n_out = static_cast<int32_t>(x);
      if (x >= -128 && x <= 127) return ckInt8;
      if (x >= -32768 && x <= 32767) return ckInt16;
      return ckInt32;
    }
    return ckDouble;
  }
  // Beyond this magnitude the ten-thousandths no longer fit in 32 bits.
  if (!(std::fabs(x) < 214749.0)) return ckDouble;
  // A first look in double arithmetic, which turns most values with more than four decimals away
  // cheaply: below 2^31 the double product lies within 1.3e-7 of the extended one, so a product
  // farther than 1e-6 from its nearest integer is also farther than 1e-8 in extended precision.
  const double d = x * 10000.0;
  // Rounds to nearest, half away from zero, by truncating and then stepping once, which avoids a
  // library rounding call.
  auto nearest = static_cast<int64_t>(d);
  const double fraction = d - static_cast<double>(nearest);
  if (fraction >= 0.5)
    ++nearest;
  else if (fraction <= -0.5)
    --nearest;
  if (std::fabs(d - static_cast<double>(nearest)) > 1e-6) return ckDouble;
  // The exact test in extended precision. `nearest` is within 1.2e-6 of the extended product, so
  // it is that product's nearest integer too: no rounding call is needed.
  const long double s = static_cast<long double>(x) * 10000.0L;
  const auto n = static_cast<long double>(nearest);
  // A value is accepted only when its ten-thousandths lie within 1e-8 of an integer and that
  // integer fits the range checked here.
  if (std::fabs(n - s) >= 0.00000001L || n > 2147483647.0L || n < -2147483646.0L) return ckDouble;
  // A non-zero value whose ten-thousandths round to zero stays a double, so it never reads as 0.
  if (n == 0) return ckDouble;
  const auto ni = static_cast<int32_t>(n);
  // Coarser kinds are tried first. 12.34 gives 123400 and is stored as hundredths 1234, and 1.2345
  // is stored as ten-thousandths 12345. A value within tolerance of a whole number, such as 3 +
  // 1e-13, gives 30000 and is stored as the integer 3.
  if (ni % 10000 == 0) {
    n_out = ni / 10000;
    return ckInt32;
  }
  if (ni % 100 == 0) {
    n_out = ni / 100;
    return ckHundredths;
  }
  n_out = ni;
  return ckTenThousandths;
}

// Cells arrive row by row, so nearly every write goes to the block of the write before.
inline TXLSCellStore::TBlock& TXLSCellStore::BlockFor(int row) {
  // The block index is row / 256. The cached pointer skips the vector lookup while successive
  // writes stay in one block.
  const int index = row >> 8;
  if (index == lastBlock_ && currentBlock_) return *currentBlock_;
  return OpenBlock(index);
}

TXLSCellStore::TBlock& TXLSCellStore::OpenBlock(int index) {
  // Leaving the old block first lets the block written before give back its spare capacity.
  if (index != lastBlock_) LeaveBlock(index);
  // Growing blocks_ moves only the owning pointers. The blocks themselves stay where they are, so
  // currentBlock_ and pointers into other blocks' buffers keep pointing at the same bytes.
  if (static_cast<size_t>(index) >= blocks_.size()) blocks_.resize(static_cast<size_t>(index) + 1);
  auto& block = blocks_[static_cast<size_t>(index)];
  if (!block) block = std::make_unique<TBlock>();
  currentBlock_ = block.get();
  return *block;
}

// Cells arrive row by row: when writing moves on to another block, the block left behind is
// most likely complete, so its spare capacity is given back.
void TXLSCellStore::LeaveBlock(int newIndex) {
  // Shrinks only when spare capacity exceeds a sixteenth of the used size. A block using 1600 of
  // 2000 bytes gives 400 back; one using 1600 of 1650 keeps them.
  if (lastBlock_ >= 0 && static_cast<size_t>(lastBlock_) < blocks_.size()) {
    auto& old = blocks_[static_cast<size_t>(lastBlock_)];
    if (old && old->buf.capacity() - old->buf.size() > old->buf.size() / 16)
      old->buf.shrink_to_fit();
  }
  lastBlock_ = newIndex;
}

// The writable form goes through the const lookup and then casts the constness away again.
uint8_t* TXLSCellStore::RowPtr(int row) {
  return const_cast<uint8_t*>(static_cast<const TXLSCellStore*>(this)->RowPtr(row));
}

// Returns null for a negative row, a block never opened or a row without a header. Otherwise it
// returns the row's header inside its block buffer, which holds only until that buffer next grows.
const uint8_t* TXLSCellStore::RowPtr(int row) const {
  if (row < 0) return nullptr;
  const size_t index = static_cast<size_t>(row) >> 8;
  if (index >= blocks_.size() || !blocks_[index]) return nullptr;
  const TBlock& b = *blocks_[index];
  const int32_t off = b.offsets[row & 0xFF];
  return off < 0 ? nullptr : b.buf.data() + off;
}

// Appends an empty row header at the end of the block buffer. The newest row of a block therefore
// lies last in its buffer, which lets GrowRow lengthen it without moving other rows.
uint8_t* TXLSCellStore::CreateRow(TBlock& block, int rowInBlock) {
  const size_t off = block.buf.size();
  // Capacity grows by half plus 64 bytes, so a run of new rows reallocates only now and then.
  if (off + kHeader > block.buf.capacity())
    block.buf.reserve(
        std::max(off + kHeader, block.buf.capacity() + block.buf.capacity() / 2 + 64));
  block.buf.resize(off + kHeader);
  uint8_t* p = block.buf.data() + off;
  Put<uint32_t>(p + kVecLen, 0);
  Put<uint16_t>(p + kCovered, 0);
  Put<uint32_t>(p + kLastGroup, kNoGroup);
  p[kFlags] = 0;
  Put<uint16_t>(p + kRowStyle, 0);
  p[kLevel] = 0;
  // A fresh row has no cells (length 0, covered 0, no last group), no flags, style or level, and
  // the default height.
  Put<uint16_t>(p + kHeight, kDefaultRowHeight);
  block.offsets[rowInBlock] = static_cast<int32_t>(off);
  return p;
}

// Gives the row's cell vector a new length, moving the rows behind it in the block buffer.
uint8_t* TXLSCellStore::ResizeRow(TBlock& block, int rowInBlock, size_t newLen) {
  // Rows behind this one in the buffer shift by the change in length, and their offsets move with
  // them; the returned pointer replaces any held before the call.
  const auto off = static_cast<size_t>(block.offsets[rowInBlock]);
  const size_t oldLen = Load<uint32_t>(block.buf.data() + off + kVecLen);
  // Lengths above this limit throw Limit instead of overflowing the row's u32 length field.
  if (newLen > 0xFFFFFFF0u) throw EXLSError(TXLSErrorKind::Limit, "Row too long");
  const size_t rowEnd = off + kHeader + oldLen;
  const size_t size = block.buf.size();
  const size_t tail = size - rowEnd;
  if (newLen > oldLen) {
    const size_t grow = newLen - oldLen;
    if (size + grow > block.buf.capacity())
      block.buf.reserve(std::max(size + grow, block.buf.capacity() + block.buf.capacity() / 2));
    block.buf.resize(size + grow);
    // Grows the buffer first and then moves the tail up, so the row's end gains the new bytes;
    // memmove is used because source and target overlap.
    if (tail) std::memmove(block.buf.data() + rowEnd + grow, block.buf.data() + rowEnd, tail);
  } else if (newLen < oldLen) {
    const size_t shrink = oldLen - newLen;
    // Shrinking moves the tail down first and only then cuts the buffer.
    if (tail) std::memmove(block.buf.data() + rowEnd - shrink, block.buf.data() + rowEnd, tail);
    block.buf.resize(size - shrink);
  }
  if (tail && newLen != oldLen) {
    const auto delta =
        static_cast<int32_t>(static_cast<int64_t>(newLen) - static_cast<int64_t>(oldLen));
    // Only rows that start after this one shift. A slot of -1 never exceeds a non-negative offset,
    // so absent rows stay -1.
    for (int32_t& o : block.offsets)
      if (o > static_cast<int32_t>(off)) o += delta;
  }
  uint8_t* p = block.buf.data() + off;
  Put<uint32_t>(p + kVecLen, static_cast<uint32_t>(newLen));
  // Row bytes may have moved, so any resumed lookup must start over from the row's beginning.
  ++cursor_->storeGeneration;
  return p;
}

// Lengthens the row's cell vector by `extra` bytes. The row written last in its block sits at the
// end of the buffer, so an append in row order only moves the end; everything else goes through
// ResizeRow.
inline uint8_t* TXLSCellStore::GrowRow(TBlock& block, int rib, size_t oldLen, size_t extra) {
  const auto off = static_cast<size_t>(block.offsets[rib]);
  const size_t size = block.buf.size();
  const size_t newLen = oldLen + extra;
  // The fast path needs the row to end the buffer, room within the capacity and a legal length.
  // Otherwise ResizeRow reserves more space and moves the rows behind it.
  if (off + kHeader + oldLen != size || size + extra > block.buf.capacity() || newLen > 0xFFFFFFF0u)
    return ResizeRow(block, rib, newLen);
  block.buf.resize(size + extra);
  uint8_t* p = block.buf.data() + off;
  Put<uint32_t>(p + kVecLen, static_cast<uint32_t>(newLen));
  ++cursor_->storeGeneration;
  return p;
}

namespace {

// Copies the few bytes of a fixed-size value (at most 10) without a call.
inline void CopyValue(uint8_t* to, const uint8_t* from, size_t n) {
  // Copies the value with overlapping fixed-size copies: two of 8 bytes cover 8 to 16 bytes, and
  // two of 4 cover 4 to 7. A 10-byte styled double is copied as bytes 0–7 and then bytes 2–9.
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    if (n > 8) std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// The extent only grows; nothing shown lowers it except Clear.
void TXLSCellStore::NoteExtent(int col, int row) {
  maxRow_ = std::max(maxRow_, row);
  maxCol_ = std::max(maxCol_, col);
}

// Stores one cell: kindByte with its flags, value bytes (style included when flagged).
void TXLSCellStore::StoreCell(int col, int row, uint8_t kindByte, const uint8_t* value,
                              size_t size) {
  CheckPosition(col, row);
  TBlock& block = BlockFor(row);
  const int rib = row & 0xFF;
  uint8_t* p =
      block.offsets[rib] < 0 ? CreateRow(block, rib) : block.buf.data() + block.offsets[rib];
  const int covered = Load<uint16_t>(p + kCovered);
  NoteExtent(col, row);
  // A column the vector already covers cannot be appended to. Its old string reference is dropped
  // first, and then the whole row is re-encoded.
  if (col < covered) {
    ReleaseStringAt(col, row);
    RebuildRow(block, rib, col, kindByte, value, size);
    return;
  }
  const bool variable = (kindByte & kVariableFlag) != 0;
  const size_t oldLen = Load<uint32_t>(p + kVecLen);
  const uint32_t last = Load<uint32_t>(p + kLastGroup);
  // Writing the next column with the same kind byte as the last group (style flag included) only
  // adds the value and bumps the count, up to 127. Formula cells always start a group of their
  // own.
  if (col == covered && !variable && last != kNoGroup) {
    uint8_t* group = p + kHeader + last;
    if (group[1] == kindByte && group[0] < kMaxGroupCount) {
      // GrowRow may reallocate the block buffer, so the group pointer is taken again from the
      // returned row.
      p = GrowRow(block, rib, oldLen, size);
      group = p + kHeader + last;
      ++group[0];
      CopyValue(p + kHeader + oldLen, value, size);
      Put<uint16_t>(p + kCovered, static_cast<uint16_t>(col + 1));
      appendRow_ = row;
      appendCovered_ = col + 1;
      return;
    }
  }
  // Otherwise the empty columns between the covered end and col become gap bytes, followed by a
  // new group of one. For example, an unstyled int8 written at column 5 of a row covering 2
  // columns adds 0x83, then 1, the kind byte and the value: 4 bytes.
  const int gap = col - covered;
  const size_t gapBytes = GapBytes(gap);
  const size_t groupBytes = (variable ? kVariableHeader : 2) + size;
  p = GrowRow(block, rib, oldLen, gapBytes + groupBytes);
  uint8_t* w = p + kHeader + oldLen;
  for (int left = gap; left > 0; left -= kMaxGroupCount)
    *w++ = static_cast<uint8_t>(0x80 + std::min(left, kMaxGroupCount));
  const size_t groupPos = oldLen + gapBytes;
  *w++ = 1;
  *w++ = kindByte;
  if (variable) {
    Put<uint32_t>(w, static_cast<uint32_t>(size));
    w += 4;
  }
  if (variable)
    std::memcpy(w, value, size);
  else
    CopyValue(w, value, size);
  // The new group becomes the last one, and covered moves past col so that the next column can
  // extend this group.
  Put<uint32_t>(p + kLastGroup, static_cast<uint32_t>(groupPos));
  Put<uint16_t>(p + kCovered, static_cast<uint16_t>(col + 1));
  appendRow_ = row;
  appendCovered_ = col + 1;
}

// Decodes the row into one entry per column, replaces the entry of `col` and encodes it again.
void TXLSCellStore::RebuildRow(TBlock& block, int rib, int col, uint8_t kindByte,
                               const uint8_t* value, size_t size) {
  ++rebuilds_;
  struct TEntry {
    uint8_t kind = 0;  // 0 = empty column
    const uint8_t* value = nullptr;
    uint32_t size = 0;
  };
  const uint8_t* p = block.buf.data() + block.offsets[rib];
  const int covered = Load<uint16_t>(p + kCovered);
  const uint32_t len = Load<uint32_t>(p + kVecLen);
  const uint8_t* v = p + kHeader;
  // Keeps one entry per covered column. The entries' value pointers point into the block buffer,
  // so the buffer must not move until the new bytes are built in out.
  std::vector<TEntry> entries(static_cast<size_t>(covered));
  size_t pos = 0;
  int c = 0;
  // A gap byte skips columns, a fixed group spreads its values over consecutive columns, and a
  // variable group fills one column.
  while (pos < len && c < covered) {
    const uint8_t b = v[pos];
    if (b & 0x80) {
      c += b - 0x80;
      ++pos;
      continue;
    }
    const uint8_t kb = v[pos + 1];
    if (kb & kVariableFlag) {
      const uint32_t l = Load<uint32_t>(v + pos + 2);
      entries[static_cast<size_t>(c++)] = {kb, v + pos + kVariableHeader, l};
      pos += kVariableHeader + l;
    } else {
      const uint32_t sz = FixedSize(kb);
      for (int i = 0; i < b && c < covered; ++i)
        entries[static_cast<size_t>(c++)] = {kb, v + pos + 2 + static_cast<size_t>(i) * sz, sz};
      pos += 2 + static_cast<size_t>(b) * sz;
    }
  }
  // col is below covered, so its entry exists; overwriting the entry replaces or fills that
  // column.
  entries[static_cast<size_t>(col)] = {kindByte, value, static_cast<uint32_t>(size)};

  // Length of the encoded row, worked out before encoding.
  size_t expected = 0;
  // Computes the length with the same grouping rules as the encoding below: gaps split at 127,
  // same-kind runs split at 127, and a variable kind takes one group per cell.
  for (size_t i = 0; i < entries.size();) {
    if (!entries[i].kind) {
      size_t j = i;
      while (j < entries.size() && !entries[j].kind) ++j;
      expected += GapBytes(static_cast<int>(j - i));
      i = j;
    } else if (entries[i].kind & kVariableFlag) {
      expected += kVariableHeader + entries[i].size;
      ++i;
    } else {
      size_t j = i;
      while (j < entries.size() && j - i < kMaxGroupCount && entries[j].kind == entries[i].kind)
        ++j;
      expected += 2 + (j - i) * entries[i].size;
      i = j;
    }
  }

  std::vector<uint8_t> out;
  out.reserve(expected);
  uint32_t lastGroup = kNoGroup;
  // For example, unstyled int8 cells in columns 0 to 2, with an int16 written over column 1,
  // become three groups of 2+1, 2+2 and 2+1 bytes, 10 bytes in all.
  for (size_t i = 0; i < entries.size();) {
    if (!entries[i].kind) {
      size_t j = i;
      while (j < entries.size() && !entries[j].kind) ++j;
      AppendGap(out, static_cast<int>(j - i));
      i = j;
      continue;
    }
    // lastGroup records the start of each group in turn, so it ends as the offset of the final
    // group. The last covered column always holds a cell, so no gap trails.
    lastGroup = static_cast<uint32_t>(out.size());
    if (entries[i].kind & kVariableFlag) {
      out.push_back(1);
      out.push_back(entries[i].kind);
      uint8_t l[4];
      Put<uint32_t>(l, entries[i].size);
      out.insert(out.end(), l, l + 4);
      out.insert(out.end(), entries[i].value, entries[i].value + entries[i].size);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < entries.size() && j - i < kMaxGroupCount && entries[j].kind == entries[i].kind) ++j;
    out.push_back(static_cast<uint8_t>(j - i));
    out.push_back(entries[i].kind);
    for (size_t k = i; k < j; ++k)
      out.insert(out.end(), entries[k].value, entries[k].value + entries[k].size);
    i = j;
  }
  // Throws when the encoded length differs from the precomputed one, before the row itself is
  // changed.
  if (out.size() != expected) throw EXLSError("Rebuild ex mem error");

  // The row is resized only now, after out holds copies of every entry's bytes.
  uint8_t* row = ResizeRow(block, rib, out.size());
  if (!out.empty()) std::memcpy(row + kHeader, out.data(), out.size());
  // Covered stays as it was, because the rebuilt row spans the same columns.
  Put<uint32_t>(row + kLastGroup, lastGroup);
}

// Drops the string reference of the cell about to be overwritten; an index outside the table, or
// one already freed, is left alone.
void TXLSCellStore::ReleaseStringAt(int col, int row) {
  TCellValue old;
  if (!strings_ || !FindCell(col, row, old)) return;
  if (old.kind == ckString16 || old.kind == ckString32) {
    if (static_cast<int>(old.stringIndex) < strings_->Count() &&
        !strings_->IsFree(static_cast<int>(old.stringIndex)))
      strings_->Release(static_cast<int>(old.stringIndex));
  }
}

void TXLSCellStore::StoreFixed(int col, int row, uint8_t kind, uint16_t style, const void* value,
                               size_t size) {
  // Holds at most 2 style bytes and 8 value bytes. A zero style adds neither the flag nor the
  // bytes, so adjacent unstyled cells of one kind can share a group.
  uint8_t buf[16];
  size_t n = 0;
  uint8_t kindByte = kind;
  if (style) {
    kindByte |= kStyleFlag;
    Put<uint16_t>(buf, style);
    n = 2;
  }
  if (size) std::memcpy(buf + n, value, size);
  StoreCell(col, row, kindByte, buf, n + size);
}

void TXLSCellStore::StoreBlank(int col, int row, uint16_t style) {
  StoreFixed(col, row, ckBlank, style, nullptr, 0);
}

void TXLSCellStore::StoreBoolean(int col, int row, bool value, uint16_t style) {
  const uint8_t b = value ? 1 : 0;
  StoreFixed(col, row, ckBoolean, style, &b, 1);
}

void TXLSCellStore::StoreError(int col, int row, uint8_t code, uint16_t style) {
  StoreFixed(col, row, ckError, style, &code, 1);
}

void TXLSCellStore::StoreNumber(int col, int row, double value, uint16_t style) {
  // Each number is stored in the width CompactKind picks. DecodeCell gives it back, dividing
  // hundredths and ten-thousandths in extended precision.
  int32_t n = 0;
  const uint8_t kind = CompactKind(value, &n);
  switch (kind) {
    case ckInt8: {
      const auto v = static_cast<int8_t>(n);
      return StoreFixed(col, row, kind, style, &v, 1);
    }
    case ckInt16: {
      const auto v = static_cast<int16_t>(n);
      return StoreFixed(col, row, kind, style, &v, 2);
    }
    case ckInt32:
    case ckHundredths:
    case ckTenThousandths:
      return StoreFixed(col, row, kind, style, &n, 4);
    case ckDouble:
      return StoreFixed(col, row, kind, style, &value, 8);
    default:
      throw EXLSError("Invalid XLate");
  }
}

void TXLSCellStore::StoreStringIndex(int col, int row, uint32_t index, uint16_t style) {
  // The new reference is taken before StoreCell releases the old one, so rewriting a cell with its
  // own string index never lets the count fall to zero in between.
  if (strings_) strings_->AddRef(static_cast<int>(index));
  // Indexes up to 65535 take two bytes; larger ones take four.
  if (index <= 0xFFFF) {
    const auto v = static_cast<uint16_t>(index);
    StoreFixed(col, row, ckString16, style, &v, 2);
  } else {
    StoreFixed(col, row, ckString32, style, &index, 4);
  }
}

void TXLSCellStore::StoreString(int col, int row, std::string_view utf8, uint16_t style) {
  // The position is checked before the string enters the table, so an out-of-range cell adds no
  // string.
  CheckPosition(col, row);
  const int index = strings_->AddString(utf8);
  StoreStringIndex(col, row, static_cast<uint32_t>(index), style);
}

// Stores the formula held in formula_ at that formula's own column and row, as a variable group
// carrying style and cached result.
void TXLSCellStore::StoreFormula() {
  uint8_t kindByte = 0;
  const std::vector<uint8_t> value = EncodeFormulaCell(formula_, kindByte);
  StoreCell(formula_.col, formula_.row, kindByte, value.data(), value.size());
}

// Sets the row's style, leaves the other attributes at their TRowAttributes defaults, and returns
// what it wrote.
TRowAttributes TXLSCellStore::StoreRow(int row, uint16_t style) {
  CheckPosition(0, row);
  TRowAttributes a;
  a.style = style;
  SetRowAttributes(row, a);
  return a;
}

void TXLSCellStore::SetRowAttributes(int row, const TRowAttributes& a) {
  CheckPosition(0, row);
  TBlock& block = BlockFor(row);
  const int rib = row & 0xFF;
  // Creates an empty row header when needed; the cell vector is not touched.
  uint8_t* p =
      block.offsets[rib] < 0 ? CreateRow(block, rib) : block.buf.data() + block.offsets[rib];
  p[kFlags] = a.flags;
  Put<uint16_t>(p + kRowStyle, a.style);
  p[kLevel] = a.outlineLevel;
  Put<uint16_t>(p + kHeight, a.height);
}

bool TXLSCellStore::RowAttributes(int row, TRowAttributes& out) const {
  const uint8_t* p = RowPtr(row);
  // Returns false for a row that has no header.
  if (!p) return false;
  out.flags = p[kFlags];
  out.style = Load<uint16_t>(p + kRowStyle);
  out.outlineLevel = p[kLevel];
  out.height = Load<uint16_t>(p + kHeight);
  return true;
}

int TXLSCellStore::CoveredColumns(int row) const {
  const uint8_t* p = RowPtr(row);
  // Returns 0 for a row without a header; otherwise one past the highest column stored.
  return p ? Load<uint16_t>(p + kCovered) : 0;
}

// Walks the groups of the row to the one that covers `col`. The walk goes on from the previous
// lookup's group when the same row is asked again at the same or a later column.
bool TXLSCellStore::Locate(int col, int row, uint8_t& kindByte, const uint8_t*& value,
                           uint32_t& size) const {
  const uint8_t* p = RowPtr(row);
  if (!p || col < 0) return false;
  const int covered = Load<uint16_t>(p + kCovered);
  if (col >= covered) return false;
  const uint32_t len = Load<uint32_t>(p + kVecLen);
  const uint8_t* v = p + kHeader;
  TCursor& cur = *cursor_;
  size_t pos = 0;
  int c = 0;
  // Resuming is allowed only when no row bytes have moved since the cursor was taken, and only at
  // or to the right of its group, because groups can be walked forward only.
  if (cur.row == row && cur.generation == cur.storeGeneration && col >= cur.groupCol &&
      cur.groupPos < len) {
    pos = cur.groupPos;
    c = cur.groupCol;
  }
  while (pos < len) {
    const uint8_t b = v[pos];
    if (b & 0x80) {
      const int n = b - 0x80;
      // A column that falls inside a gap has no cell.
      if (col < c + n) return false;
      c += n;
      ++pos;
      continue;
    }
    // A truncated or damaged vector throws instead of being read past the row.
    if (pos + 2 > len) InvalidXLateCode();
    const uint8_t kb = v[pos + 1];
    if (kb & kVariableFlag) {
      if (pos + kVariableHeader > len) InvalidXLateCode();
      const uint32_t l = Load<uint32_t>(v + pos + 2);
      if (col == c) {
        // The cursor lives behind a pointer, so even a lookup on a const store updates it, and
        // each lookup on the store replaces the previous one's position.
        cur.generation = cur.storeGeneration, cur.row = row, cur.groupPos = pos, cur.groupCol = c;
        kindByte = kb;
        value = v + pos + kVariableHeader;
        size = l;
        return true;
      }
      ++c;
      pos += kVariableHeader + l;
    } else {
      const uint32_t sz = FixedSize(kb);
      if (col < c + b) {
        cur.generation = cur.storeGeneration, cur.row = row, cur.groupPos = pos, cur.groupCol = c;
        kindByte = kb;
        // Values in a fixed group are evenly spaced: a group of three int8 starting at column 3
        // holds column 4's value 1 byte past the first.
        value = v + pos + 2 + static_cast<size_t>(col - c) * sz;
        size = sz;
        return true;
      }
      c += b;
      pos += 2 + static_cast<size_t>(b) * sz;
    }
  }
  return false;
}

namespace {

// The value of one stored cell from its kind byte and bytes.
void DecodeCell(uint8_t kb, const uint8_t* v, TCellValue& out) {
  // Every field is reset first, so fields the kind does not use read as zero or empty.
  out.kind = kb & kKindMask;
  out.style = 0;
  out.number = 0;
  out.stringIndex = 0;
  out.boolean = false;
  out.error = 0;
  out.text.clear();
  if (kb & kVariableFlag) {
    DecodeFormulaCell(kb, v, out);
    return;
  }
  // The style bytes come first when the style flag is set.
  if (kb & kStyleFlag) out.style = Load<uint16_t>(v), v += 2;
  switch (out.kind) {
    case ckBlank:
      break;
    case ckInt8:
      out.number = static_cast<int8_t>(*v);
      break;
    case ckInt16:
      out.number = Load<int16_t>(v);
      break;
    case ckInt32:
      out.number = Load<int32_t>(v);
      break;
    case ckHundredths:
      // The stored integer is divided in extended precision and rounded once to double: 1234
      // hundredths gives 12.34.
      out.number = static_cast<double>(static_cast<long double>(Load<int32_t>(v)) / 100.0L);
      break;
    case ckTenThousandths:
      out.number = static_cast<double>(static_cast<long double>(Load<int32_t>(v)) / 10000.0L);
      break;
    case ckSingle:
      out.number = Load<float>(v);
      break;
    case ckDouble:
      out.number = Load<double>(v);
      break;
    case ckString16:
      out.stringIndex = Load<uint16_t>(v);
      break;
    case ckString32:
      out.stringIndex = Load<uint32_t>(v);
      break;
    case ckBoolean:
      out.boolean = *v != 0;
      break;
    case ckError:
      out.error = *v;
      break;
    default:
      InvalidXLateCode();
  }
}

}  // namespace

bool TXLSCellStore::FindCell(int col, int row, TCellValue& out) const {
  uint8_t kb;
  const uint8_t* v;
  uint32_t size;
  // Returns false when the column is empty or the row absent. A blank cell is found and decodes as
  // ckBlank with its style.
  if (!Locate(col, row, kb, v, size)) return false;
  DecodeCell(kb, v, out);
  return true;
}

// Walks the row's vector in place from the first column. It reads the store's bytes directly, so
// it holds only while nothing is stored into that block.
TXLSCellStore::TRowCells::TRowCells(const TXLSCellStore& store, int row) {
  if (const uint8_t* p = store.RowPtr(row)) {
    vector_ = p + kHeader;
    length_ = Load<uint32_t>(p + kVecLen);
  }
}

bool TXLSCellStore::TRowCells::Next(int& col, TCellValue& out) {
  // left_ counts the values of the current fixed group still to yield; when it reaches 0, the next
  // gap or group is read.
  while (left_ == 0) {
    if (pos_ >= length_) return false;
    const uint8_t b = vector_[pos_];
    if (b & 0x80) {  // a gap of empty columns
      col_ += b - 0x80;
      ++pos_;
      continue;
    }
    if (pos_ + 2 > length_) InvalidXLateCode();
    const uint8_t kb = vector_[pos_ + 1];
    if (kb & kVariableFlag) {
      if (pos_ + kVariableHeader > length_) InvalidXLateCode();
      const uint32_t l = Load<uint32_t>(vector_ + pos_ + 2);
      col = col_++;
      DecodeCell(kb, vector_ + pos_ + kVariableHeader, out);
      pos_ += kVariableHeader + l;
      return true;
    }
    kindByte_ = kb;
    size_ = FixedSize(kb);
    left_ = b;
    value_ = vector_ + pos_ + 2;
    // pos_ jumps past the whole group at once, while value_ steps through its values one call at a
    // time.
    pos_ += 2 + static_cast<uint32_t>(b) * size_;
    if (pos_ > length_) InvalidXLateCode();
  }
  // col receives the column of the returned value; gap bytes have already advanced col_ past the
  // empty columns.
  col = col_++;
  DecodeCell(kindByte_, value_, out);
  value_ += size_;
  --left_;
  return true;
}

uint8_t TXLSCellStore::CellKind(int col, int row) const {
  uint8_t kb;
  const uint8_t* v;
  uint32_t size;
  // Returns ckNone when there is no cell; otherwise the kind without its style and variable flags.
  return Locate(col, row, kb, v, size) ? (kb & kKindMask) : ckNone;
}

std::string TXLSCellStore::AsString(int col, int row) const {
  TCellValue c;
  if (!FindCell(col, row, c)) return {};
  // Numbers are written by FloatToText. A string index beyond the table gives empty text, as do
  // blank cells and kinds not listed here.
  if (IsNumberKind(c.kind)) return FloatToText(c.number);
  switch (c.kind) {
    case ckString16:
    case ckString32: {
      if (!strings_ || static_cast<int>(c.stringIndex) >= strings_->Count()) return {};
      return strings_->GetString(static_cast<int>(c.stringIndex));
    }
    case ckFormulaString:
      return c.text;
    case ckBoolean:
    case ckFormulaBoolean:
      return c.boolean ? "TRUE" : "FALSE";
    case ckError:
    case ckFormulaError:
      return ErrorText(c.error);
    default:
      return {};
  }
}

std::string TXLSCellStore::FormulaText(int col, int row) const {
  uint8_t kb;
  const uint8_t* v;
  uint32_t size;
  uint8_t form;
  std::string body;
  if (!Locate(col, row, kb, v, size) || !FormulaBody(v, kb, form, body))
    throw EXLSError("Cell is not formula");
  // Only formulas kept as text are returned here; a compiled token body throws.
  if (form == TXLSFormulaHelper::kBodyTokens) throw EXLSError("Formula is compiled");
  if (form == TXLSFormulaHelper::kBodyText8) {
    std::string out;
    // An 8-bit body is read as Latin-1 and a 16-bit body as UTF-16 code units; both come back as
    // UTF-8. An odd trailing byte of a 16-bit body is dropped.
    AppendLatin1AsUtf8(reinterpret_cast<const uint8_t*>(body.data()), body.size(), out);
    return out;
  }
  if (form == TXLSFormulaHelper::kBodyText16) {
    std::u16string units(body.size() / 2, u'\0');
    std::memcpy(units.data(), body.data(), units.size() * 2);
    return Utf16ToUtf8(units);
  }
  throw EXLSError("Invalid formula");
}

std::string TXLSCellStore::FormulaTokens(int col, int row) const {
  uint8_t kb;
  const uint8_t* v;
  uint32_t size;
  uint8_t form;
  std::string body;
  if (!Locate(col, row, kb, v, size) || !FormulaBody(v, kb, form, body))
    throw EXLSError("Cell is not formula");
  // The mirror of FormulaText: only token bodies are returned, as their raw bytes.
  if (form == TXLSFormulaHelper::kBodyTokens) return body;
  if (form == TXLSFormulaHelper::kBodyText8 || form == TXLSFormulaHelper::kBodyText16)
    throw EXLSError("Formula is not compiled");
  throw EXLSError("Invalid formula");
}

}  // namespace vantrel
