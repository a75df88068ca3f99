/*
 * Implements TXLSStream. Open picks the workbook stream of a compound file, or copies a plain file
 * into memory, and reports the version. The read methods then take bytes from that stream; when
 * decrypting, each byte passes through the RC4 key stream at its absolute offset. In
 * continued-read mode one logical read is stitched across CONTINUE-type records. block_ holds the
 * key-stream block Crypt last started; Seek, Close and SetPassword reset it to -1, and
 * continuedCount_ counts the bytes used in the current physical record.
 */
#include "workbook/biff/BiffStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "workbook/XLSError.h"

namespace vantrel {

namespace {

constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kMsoDrawingGroup = 0x00EB;
constexpr uint16_t kContinueFrt = 0x0866;  // continued header/footer picture data
constexpr uint16_t kContinueFrt12 = 0x1066;
constexpr size_t kFrtHeaderSkip = 14;

}  // namespace

TExcelVersion TXLSStream::Open(TStream& source) {
  Close();
  const int64_t start = source.Position();
  uint8_t signature[8] = {};
  const size_t got = source.ReadFully(signature, sizeof signature);
  // The signature is only peeked: the source goes back to its start so that the compound-file
  // reader, or the plain copy, sees the whole file.
  source.Seek(start);

  if (TCompoundFile::HasSignature(signature, got)) {
    TCompoundFile file;
    file.Open(source);
    TExcelVersion version;
    if (file.HasStream("Workbook")) {
      stream_ = file.TakeStream("Workbook");
      version = xvExcel97;
    } else if (file.HasStream("Book")) {
      stream_ = file.TakeStream("Book");
      version = xvExcel50;
    } else {
      throw EXLSError("The file is not an Excel workbook");
    }
    uint8_t header[4];
    // Reading the first header leaves the position at 4, as Open promises for compound files;
    // header[] then holds the BOF id checked below.
    ReadHeader(header);
    // Some writers put BIFF8 records into a stream named "Book"; its BOF says so (version 0x0600),
    // and reading it as BIFF5 would garble every text of the file.
    uint8_t bofVersion[2];
    if (version == xvExcel50 && (header[0] | header[1] << 8) == 0x0809 &&
        stream_.Read(bofVersion, 2) == 2) {
      if ((bofVersion[0] | bofVersion[1] << 8) == 0x0600) version = xvExcel97;
      // Back to the start of the BOF body, so the caller reads it whole after the header.
      stream_.Seek(4, SEEK_SET);
    }
    return version;
  }

  // A plain BIFF2-4 file (small, from the days of floppy disks) is held in memory.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(source.Size() - start, 0)));
  // Shrinking to what ReadFully delivered keeps a short read from leaving zero bytes at the end of
  // the copy.
  bytes.resize(source.ReadFully(bytes.data(), bytes.size()));
  stream_ = TCompoundStream(std::move(bytes));
  // A plain file begins with a BOF whose id has 0x09 as low byte; its high byte selects the
  // version, anything else gives xvNone.
  if (got < 2 || signature[0] != 0x09) return xvNone;
  switch (signature[1]) {
    case 0x00:
      return xvExcel21;
    case 0x02:
      return xvExcel30;
    case 0x04:
      return xvExcel40;
    default:
      return xvNone;
  }
}

void TXLSStream::Close() {
  stream_ = TCompoundStream();
  continued_ = false;
  continuedCount_ = 0;
  lastLength_ = 0;
  decrypting_ = false;
  block_ = -1;
}

void TXLSStream::Crypt(size_t at, uint8_t* data, size_t n, bool apply) {
  while (n) {
    const int64_t block = static_cast<int64_t>(at / TRc4Decryptor::kBlockSize);
    const size_t inBlock = at % TRc4Decryptor::kBlockSize;
    // The key stream is restarted only when the block changes; otherwise it is taken to stand
    // exactly at `at`. That holds only for sequential reads, which is why Seek resets block_.
    if (block != block_) {
      rc4_.StartBlock(static_cast<uint32_t>(block));
      rc4_.Skip(inBlock);
      block_ = block;
    }
    // k stops at the block end, so the next pass restarts the key stream for the following block.
    const size_t k = std::min(n, TRc4Decryptor::kBlockSize - inBlock);
    if (apply) {
      rc4_.Apply(data, k);
      data += k;
    } else {
      rc4_.Skip(k);
    }
    at += k;
    n -= k;
  }
}

size_t TXLSStream::ReadDecrypted(uint8_t* buffer, size_t count) {
  const size_t at = Position();
  const size_t got = ReadRaw(buffer, count);
  if (decrypting_) Crypt(at, buffer, got, true);
  return got;
}

// The key stream moves over the header although the header itself is not encrypted.
size_t TXLSStream::ReadHeaderDecrypting(void* header) {
  const size_t at = Position();
  const size_t got = ReadRaw(header, 4);
  // Called even when fewer than 4 bytes came, so the key stream still matches the position.
  Crypt(at, nullptr, got, false);
  if (got == 4) NoteHeader(static_cast<const uint8_t*>(header));
  return got;
}

size_t TXLSStream::ReadBodyPlain(void* buffer, size_t count) {
  const size_t at = Position();
  const size_t got = ReadRaw(buffer, count);
  if (decrypting_) Crypt(at, nullptr, got, false);
  return got;
}

size_t TXLSStream::ReadBodyContinuedOrDecrypting(uint8_t* out, size_t count) {
  if (!continued_) return ReadDecrypted(out, count);

  // The read fits in what is left of the current physical record, so no header is crossed.
  if (continuedCount_ + count <= kContinuedPiece) {
    const size_t got = ReadDecrypted(out, count);
    continuedCount_ += got;
    return got;
  }
  size_t done = 0;
  size_t wanted = count;
  size_t lastPiece = 0;
  while (wanted) {
    // Example: continuedCount_ 8000, count 500: 224 bytes finish this record, a header is read,
    // then 276 bytes; continuedCount_ ends at 276.
    const size_t k = std::min(kContinuedPiece - continuedCount_, wanted);
    const size_t got = ReadDecrypted(out + done, k);
    done += got;
    wanted -= got;
    lastPiece = got;
    continuedCount_ = 0;
    // A short read means the stream ended; when nothing is wanted no further header is read, so
    // the next record stays unread.
    if (got < k || !wanted) break;
    uint8_t header[4];
    if (ReadHeader(header) < 4) break;
    const uint16_t id = static_cast<uint16_t>(header[0] | header[1] << 8);
    if (id != kContinue && id != kMsoDrawingGroup && id != kContinueFrt12 && id != kContinueFrt)
      throw EXLSError("CONTINUE record is missing");
    // These records start with 14 bytes before their data; they are skipped and not counted in the
    // piece.
    if (id == kContinueFrt) {
      uint8_t skip[kFrtHeaderSkip];
      if (ReadDecrypted(skip, sizeof skip) < sizeof skip) break;
    }
  }
  continuedCount_ = lastPiece;
  return done;
}

uint16_t TXLSStream::PeekId() {
  uint8_t header[4];
  if (ReadRaw(header, 4) < 4) return 0;
  // The seek goes to stream_ directly and leaves block_ alone: nothing passed the key stream, and
  // the position is restored.
  stream_.Seek(-4, SEEK_CUR);
  return static_cast<uint16_t>(header[0] | header[1] << 8);
}

size_t TXLSStream::Seek(int64_t offset, int origin) {
  const size_t pos = stream_.Seek(offset, origin);
  block_ = -1;  // the key stream is brought to the new position by the next read
  return pos;
}

void TXLSStream::BeginContinued() {
  if (continued_) throw EXLSError("CONTINUE read active");
  continued_ = true;
  continuedCount_ = 0;
}

void TXLSStream::EndContinued() {
  continued_ = false;
  continuedCount_ = 0;
}

bool TXLSStream::SetPassword(const uint8_t* filePass, size_t length, std::u16string_view password) {
  // The field at 38 runs 16 bytes to 54, like the two before it.
  if (length < 54) return false;
  TRc4Decryptor candidate;
  // A separate candidate leaves the active decryptor untouched when the password is wrong.
  if (!candidate.Init(password, filePass + 6, filePass + 22, filePass + 38)) return false;
  rc4_ = candidate;
  decrypting_ = true;
  block_ = -1;
  return true;
}

}  // namespace vantrel
