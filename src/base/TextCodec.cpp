/*
 * Converts text between UTF-8 and the other encodings the program meets: UTF-16 (as units or
 * little-endian bytes), Latin-1, any iconv character set, and GBK. The UTF-8 and UTF-16
 * conversions are done by hand, with AppendCodePointAsUtf8 writing every character and
 * NextCodePoint reading one. The iconv-based classes each own one converter handle; every
 * conversion resets its shift state before starting. Utf8ToGbk and GbkToUtf8 keep one converter
 * per thread, so calls on different threads never share a handle.
 */
#include "base/TextCodec.h"

#include <iconv.h>
#include <cerrno>

#include "base/Errors.h"

namespace vantrel {

// Picks 1 to 4 bytes by the size of c, e.g. U+20AC needs three: E2, then 0x80|(0x20AC>>6 & 0x3F) =
// 82, then 0x80|0x2C = AC.
void AppendCodePointAsUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at s[i]; advances i. Invalid sequences give U+FFFD and advance one.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  // The caller guarantees i < s.size().
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // The length check comes before any continuation byte is read, so a sequence cut off at the end
  // never reads past the text.
  if (i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // The min test rejects overlong forms (C0 80 decodes to 0, below 0x80). Surrogate code points
  // are rejected too. Every failure advances only one byte, so the bytes after it are decoded
  // again on their own.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(len);
  return c;
}

iconv_t OpenIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open signals failure with (iconv_t)-1, not with a null handle.
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EEncodingError(std::string("Unknown character set ") + from + " -> " + to);
  return cd;
}

}  // namespace

namespace {

// UTF-16 code units, fetched one at a time by `unit(i)`, appended as UTF-8.
template <typename Unit>
void AppendUnitsAsUtf8(Unit unit, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A high surrogate combines only with a low one right after it: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. Otherwise the next unit is handled in its own turn.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      const char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendCodePointAsUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    // Any surrogate still here is unpaired and becomes U+FFFD.
    AppendCodePointAsUtf8(c >= 0xD800 && c <= 0xDFFF ? kReplacement : c, out);
  }
}

}  // namespace

void AppendUtf16AsUtf8(const char16_t* units, size_t count, std::string& out) {
  AppendUnitsAsUtf8([units](size_t i) { return units[i]; }, count, out);
}

void AppendUtf16LEAsUtf8(const uint8_t* bytes, size_t count, std::string& out) {
  AppendUnitsAsUtf8(
      [bytes](size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); },
      count, out);
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  AppendUtf16AsUtf8(units.data(), units.size(), out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // A character above U+FFFF becomes a surrogate pair: U+1F600 gives 0xD800 + (0xF600 >> 10) =
    // D83D and 0xDC00 + 0x200 = DE00.
    const char32_t c = NextCodePoint(utf8, i);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

void AppendLatin1AsUtf8(const uint8_t* bytes, size_t count, std::string& out) {
  // Bytes from 0x80 upward become two UTF-8 bytes each.
  for (size_t i = 0; i < count; ++i) AppendCodePointAsUtf8(bytes[i], out);
}

TTextDecoder::TTextDecoder(const std::string& charset) : cd_(OpenIconv("UTF-8", charset.c_str())) {}

TTextDecoder::~TTextDecoder() {
  iconv_close(static_cast<iconv_t>(cd_));
}

std::string TTextDecoder::Decode(std::string_view bytes) const {
  std::string out;
  DecodeAppend(bytes, out);
  return out;
}

void TTextDecoder::DecodeAppend(std::string_view bytes, std::string& out) const {
  auto cd = static_cast<iconv_t>(cd_);
  // Resets the shift state, since one decoder serves many texts.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char buf[1024];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means buffer is full; the next pass starts with an empty buffer.
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence: one replacement character, then go on after the byte.
      AppendCodePointAsUtf8(kReplacement, out);
      ++in;
      --inLeft;
      // Each byte iconv rejects gets its own U+FFFD; the state is reset before the next try.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* o = buf;
  size_t oLeft = sizeof buf;
  // The call without input writes whatever the converter still holds.
  iconv(cd, nullptr, nullptr, &o, &oLeft);
  out.append(buf, static_cast<size_t>(o - buf));
}

std::string CodePageCharset(int codePage) {
  switch (codePage) {
    case 367:
      return "ASCII";
    case 1200:
      return "UTF-16LE";
    case 10000:
    case 32768:
      return "MACINTOSH";
    case 32769:
      return "CP1252";
    case 10029:
      return "MAC-CENTRALEUROPE";
    case 10079:
      return "MAC-IS";
    case 65001:
      return "UTF-8";
    default:
      // Code pages not listed map by number: 936 gives "CP936".
      return "CP" + std::to_string(codePage);
  }
}

TGbkEncoder::TGbkEncoder() : cd_(OpenIconv("GBK", "UTF-8")) {}

TGbkEncoder::~TGbkEncoder() {
  iconv_close(static_cast<iconv_t>(cd_));
}

std::optional<TUnencodable> TGbkEncoder::EncodeAppend(std::string_view utf8, std::string& out) {
  const size_t start = out.size();
  // GBK holds ASCII as it is; only other text needs the converter.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<uint8_t>(utf8[ascii]) < 0x80) ++ascii;
  out.append(utf8.substr(0, ascii));
  // An all-ASCII text never touches the converter.
  if (ascii == utf8.size()) return std::nullopt;
  const auto cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t pos = ascii;
  char buf[1024];
  while (pos < utf8.size()) {
    char* in = const_cast<char*>(utf8.data()) + pos;
    size_t inLeft = utf8.size() - pos;
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    // pos is taken from what iconv left unread, so it points at the character it stopped on.
    pos = utf8.size() - inLeft;
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      TUnencodable bad;
      bad.byteOffset = pos;
      size_t i = pos;
      // The rejected character is decoded only to report it; invalid UTF-8 is reported the same
      // way, as U+FFFD.
      bad.character = NextCodePoint(utf8, i);
      bad.utf8 = std::string(utf8.substr(pos, i - pos));
      // Cuts out everything this call appended, the ASCII prefix included, so a failure leaves out
      // as it was.
      out.resize(start);
      return bad;
    }
  }
  return std::nullopt;
}

TGbkResult Utf8ToGbk(std::string_view utf8) {
  TGbkResult result;
  result.bytes.reserve(utf8.size());
  // Opening a converter costs far more than converting one field; each thread keeps one.
  thread_local TGbkEncoder encoder;
  result.failure = encoder.EncodeAppend(utf8, result.bytes);
  return result;
}

std::string GbkToUtf8(std::string_view gbk) {
  thread_local const TTextDecoder decoder("GBK");
  return decoder.Decode(gbk);
}

}  // namespace vantrel
