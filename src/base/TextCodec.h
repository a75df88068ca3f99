#pragma once
// Character-set conversion at the edges of the program. Text inside Vantrel is UTF-8; the invoice
// file and the custom-goods file are GBK, workbook text arrives as UTF-16 or in a code page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// One character appended to `out` as UTF-8.
void AppendCodePointAsUtf8(char32_t c, std::string& out);

// UTF-16 code units appended to `out` as UTF-8. A lone surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(const char16_t* units, size_t count, std::string& out);
std::string Utf16ToUtf8(std::u16string_view units);
// The same from little-endian bytes at any alignment (`count` code units, 2 * count bytes).
void AppendUtf16LEAsUtf8(const uint8_t* bytes, size_t count, std::string& out);

// UTF-8 as UTF-16 code units. Bytes that are not valid UTF-8 become U+FFFD each.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Latin-1 bytes (every byte is the code point of the same value) appended as UTF-8.
void AppendLatin1AsUtf8(const uint8_t* bytes, size_t count, std::string& out);

// One converter from a named character set (iconv's names) to UTF-8, reusable for many texts.
// Invalid or incomplete input sequences become U+FFFD; the conversion never fails part-way.
class TTextDecoder {
 public:
  // Throws EEncodingError when iconv does not know the character set.
  explicit TTextDecoder(const std::string& charset);
  ~TTextDecoder();
  TTextDecoder(const TTextDecoder&) = delete;
  TTextDecoder& operator=(const TTextDecoder&) = delete;

  std::string Decode(std::string_view bytes) const;
  void DecodeAppend(std::string_view bytes, std::string& out) const;

 private:
  void* cd_;
};

// The iconv name for a Windows code page number as a workbook's CODEPAGE record states it
// (1252 -> "CP1252", 936 -> "CP936", 1200 -> "UTF-16LE", 10000 -> "MACINTOSH", ...).
std::string CodePageCharset(int codePage);

// Where a UTF-8 text cannot be written in the target character set.
struct TUnencodable {
  size_t byteOffset = 0;   // offset of the character in the UTF-8 text
  char32_t character = 0;  // the character itself
  std::string utf8;        // and as UTF-8 text, for messages
};

// One converter from UTF-8 to GBK, reusable for many texts (the invoice file is encoded piece by
// piece as it is written).
class TGbkEncoder {
 public:
  TGbkEncoder();
  ~TGbkEncoder();
  TGbkEncoder(const TGbkEncoder&) = delete;
  TGbkEncoder& operator=(const TGbkEncoder&) = delete;

  // Appends the GBK bytes of `utf8` to `out`, or, at the first character GBK cannot hold, appends
  // nothing at all and returns that character.
  std::optional<TUnencodable> EncodeAppend(std::string_view utf8, std::string& out);

 private:
  void* cd_;
};

// UTF-8 to GBK. Returns the GBK bytes, or the first character GBK cannot hold.
struct TGbkResult {
  std::string bytes;
  std::optional<TUnencodable> failure;
};
TGbkResult Utf8ToGbk(std::string_view utf8);

// GBK bytes as UTF-8; invalid sequences become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace vantrel
