/*
 * Converts the 8-bit text of BIFF records to UTF-8. ReadCodePage keeps the code page of each
 * CODEPAGE record. Append8 builds a decoder for that code page on the first non-ASCII text of a
 * pre-BIFF8 file and reuses it for later text. At clips a read to the record's length and passes
 * it to Append8.
 */
#include "workbook/biff/BiffText.h"

#include <algorithm>
#include <string_view>

#include "workbook/biff/BiffRecord.h"

namespace vantrel {

TBiffText::TBiffText() = default;
TBiffText::~TBiffText() = default;

void TBiffText::ReadCodePage(const TBiffRecord& record) {
  if (record.Length() < 2) return;
  const int cp = record.U16(0);
  if (cp != codePage_) {
    codePage_ = cp;
    // A changed code page drops the old decoder and clears the failure flag, so the next non-ASCII
    // text builds a decoder for the new page.
    decoder_.reset();
    decoderFailed_ = false;
  }
}

void TBiffText::Append8(const uint8_t* bytes, size_t count, std::string& out) {
  if (version_ >= xvExcel97 || count == 0) {
    AppendLatin1AsUtf8(bytes, count, out);
    return;
  }
  bool ascii = true;
  for (size_t i = 0; i < count && ascii; ++i) ascii = bytes[i] < 0x80;
  if (ascii) {
    out.append(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  if (!decoder_ && !decoderFailed_) {
    try {
      // A UTF-16 code page makes no sense for 8-bit text; such files are read as Windows Latin.
      const int cp = codePage_ == 1200 ? 1252 : codePage_;
      decoder_ = std::make_unique<TTextDecoder>(CodePageCharset(cp));
    } catch (const std::exception&) {
      // A decoder that cannot be built is not retried for this code page; its text goes through
      // Latin-1 instead.
      decoderFailed_ = true;
    }
  }
  if (decoder_)
    decoder_->DecodeAppend(std::string_view(reinterpret_cast<const char*>(bytes), count), out);
  else
    AppendLatin1AsUtf8(bytes, count, out);
}

std::string TBiffText::At(const TBiffRecord& record, size_t at, size_t count) {
  std::string out;
  if (at >= record.Length()) return out;
  Append8(record.Data() + at, std::min<size_t>(count, record.Length() - at), out);
  return out;
}

}  // namespace vantrel
