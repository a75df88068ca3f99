#pragma once
// TXLSStream: the byte source of the BIFF reader.
//
// It opens the workbook stream of a compound file ("Workbook" for BIFF8, "Book" for BIFF5/7) or a
// plain BIFF2-4 file, tells the version it found, and hands out records as a 4-byte header
// (id, body length) followed by the body. A password-protected workbook is decrypted with RC4 from
// the moment SetPassword accepts the password: record headers and BOF bodies stay as they are but
// the key stream moves over them, so every other byte is decrypted at its absolute offset.
//
// Continued-read mode lets a reader take one logical piece of data that runs on over several
// physical records (CONTINUE and its relatives): every physical record passed through is taken to
// hold 8224 bytes of data except the last.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/ExcelVersion.h"
#include "workbook/Stream.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/Rc4Decryptor.h"

namespace vantrel {

class TXLSStream {
 public:
  static constexpr size_t kContinuedPiece = biff::kMaxBody8;

  // Opens the file in `source` (read from its position to its end, as needed; the source must stay
  // open until Close) and returns its version. After a compound file the position is 4 (the
  // first record header has been read); after a plain file it is 0. "The file is not an Excel
  // workbook" when a compound file holds neither stream.
  TExcelVersion Open(TStream& source);
  void Close();

  // 4 bytes, never decrypted. The plain case is inline: it runs once per record.
  size_t ReadHeader(void* header) {
    if (decrypting_) return ReadHeaderDecrypting(header);
    const size_t got = stream_.Read(header, 4);
    if (got == 4) NoteHeader(static_cast<const uint8_t*>(header));
    return got;
  }
  size_t ReadBody(void* buffer, size_t count) {
    if (!continued_ && !decrypting_) return stream_.Read(buffer, count);
    return ReadBodyContinuedOrDecrypting(static_cast<uint8_t*>(buffer), count);
  }
  size_t ReadBodyPlain(void* buffer, size_t count);  // never decrypted (BOF bodies)
  uint16_t PeekId();                                 // 0 when fewer than 4 bytes remain

  size_t Position() const { return stream_.Position(); }
  size_t Seek(int64_t offset, int origin);
  size_t Size() const { return stream_.Size(); }

  void BeginContinued();  // "CONTINUE read active" when already on
  void EndContinued();
  bool ContinuedActive() const { return continued_; }
  // Bytes consumed from the current physical record in continued-read mode.
  size_t ContinuedCount() const { return continuedCount_; }
  // Body length of the last header read by ReadHeader.
  uint16_t LastHeaderLength() const { return lastLength_; }

  // Checks the password against the FILEPASS body (RC4 encryption header: salt, verifier and
  // verifier hash at offsets 6, 22 and 38). When it fits, decryption starts at the current
  // position and true is returned; otherwise nothing changes.
  bool SetPassword(const uint8_t* filePass, size_t length, std::u16string_view password);
  bool Decrypting() const { return decrypting_; }

 private:
  size_t ReadRaw(void* buffer, size_t count) { return stream_.Read(buffer, count); }
  // Decrypts (or only moves the key stream over) n bytes that lay at absolute offset `at`.
  void Crypt(size_t at, uint8_t* data, size_t n, bool apply);
  size_t ReadDecrypted(uint8_t* buffer, size_t count);
  size_t ReadHeaderDecrypting(void* header);
  size_t ReadBodyContinuedOrDecrypting(uint8_t* buffer, size_t count);
  void NoteHeader(const uint8_t* h) { lastLength_ = static_cast<uint16_t>(h[2] | h[3] << 8); }

  TCompoundStream stream_;
  bool continued_ = false;
  size_t continuedCount_ = 0;
  uint16_t lastLength_ = 0;
  bool decrypting_ = false;
  int64_t block_ = -1;
  TRc4Decryptor rc4_;
};

}  // namespace vantrel
