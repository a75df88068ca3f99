// Formula cells: the pending formula record and the bytes a formula cell is stored as.

#include "workbook/CellStore.h"

#include <algorithm>

#include "base/TextCodec.h"
#include "workbook/CellEncoding.h"
#include "workbook/XLSError.h"

namespace vantrel {

void TXLSFormulaHelper::SetText(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  const bool narrow = std::all_of(units.begin(), units.end(), [](char16_t c) { return c <= 0xFF; });
  body.clear();
  if (narrow) {
    bodyForm = kBodyText8;
    for (char16_t c : units) body.push_back(static_cast<char>(c));
  } else {
    bodyForm = kBodyText16;
    body.resize(units.size() * 2);
    std::memcpy(body.data(), units.data(), body.size());
  }
}

void TXLSFormulaHelper::SetTokens(std::string_view tokens) {
  bodyForm = kBodyTokens;
  body.assign(tokens);
}

namespace cellcode {

[[noreturn]] void InvalidXLateCode() {
  throw EXLSError("Invalid XLate code");
}

std::vector<uint8_t> EncodeFormulaCell(const TXLSFormulaHelper& f, uint8_t& kindByte) {
  // Builds a formula cell's value bytes: a flags byte, the style when nonzero, the cached result,
  // a u32 body length, the form byte, the body, then the optional ref (two int32) and area (four
  // int32). A number result with style 0, a 3-byte body and neither ref nor area takes 1+8+4+1+3 =
  // 17 bytes.
  uint8_t kind;
  switch (f.resultKind) {
    case static_cast<int>(TFormulaResultKind::Number):
      kind = ckFormulaNumber;
      break;
    case static_cast<int>(TFormulaResultKind::String):
      kind = ckFormulaString;
      break;
    case static_cast<int>(TFormulaResultKind::Boolean):
      kind = ckFormulaBoolean;
      break;
    case static_cast<int>(TFormulaResultKind::Error):
      kind = ckFormulaError;
      break;
    // A resultKind outside 0..3 throws before kindByte is set.
    default:
      throw EXLSError("Invalid formula cell type");
  }
  std::vector<uint8_t> v;
  auto put = [&v](const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    v.insert(v.end(), b, b + n);
  };
  // Only the low four bits of formulaType are kept, so they never clash with the ref and area flag
  // bits.
  const uint8_t flags = static_cast<uint8_t>(
      (f.formulaType & 0x0F) | (f.hasRef ? kFormulaHasRef : 0) | (f.hasArea ? kFormulaHasArea : 0));
  v.push_back(flags);
  kindByte = kind | kVariableFlag;
  // A zero style takes no bytes; the decoder reads a style only when kStyleFlag is set.
  if (f.style) {
    kindByte |= kStyleFlag;
    put(&f.style, 2);
  }
  switch (kind) {
    case ckFormulaNumber:
      put(&f.number, 8);
      break;
    case ckFormulaString: {
      // A string result is a u32 count of UTF-16 units followed by the units, two bytes each.
      const std::u16string units = Utf8ToUtf16(f.text);
      const auto n = static_cast<uint32_t>(units.size());
      put(&n, 4);
      put(units.data(), units.size() * 2);
      break;
    }
    case ckFormulaBoolean:
      v.push_back(f.boolean ? 1 : 0);
      break;
    default:
      v.push_back(f.error);
      break;
  }
  // The length counts the form byte as well, which is why FormulaBody takes len - 1 body bytes.
  const auto bodyLen = static_cast<uint32_t>(f.body.size() + 1);
  put(&bodyLen, 4);
  v.push_back(f.bodyForm);
  put(f.body.data(), f.body.size());
  if (f.hasRef) {
    const int32_t r[2] = {f.refCol, f.refRow};
    put(r, sizeof r);
  }
  if (f.hasArea) {
    const int32_t a[4] = {f.areaCol1, f.areaRow1, f.areaCol2, f.areaRow2};
    put(a, sizeof a);
  }
  return v;
}

void DecodeFormulaCell(uint8_t kb, const uint8_t* v, TCellValue& out) {
  // Reads the fields in the order EncodeFormulaCell writes them; the body and references after the
  // result are left unread.
  ++v;  // formula flags
  if (kb & kStyleFlag) out.style = Load<uint16_t>(v), v += 2;
  switch (kb & kKindMask) {
    case ckFormulaNumber:
      out.number = Load<double>(v);
      break;
    case ckFormulaString: {
      const uint32_t n = Load<uint32_t>(v);
      std::u16string units(n, u'\0');
      std::memcpy(units.data(), v + 4, size_t{n} * 2);
      out.text = Utf16ToUtf8(units);
      break;
    }
    case ckFormulaBoolean:
      out.boolean = *v != 0;
      break;
    case ckFormulaError:
      out.error = *v;
      break;
    default:
      // Any kind other than the four formula kinds throws "Invalid XLate code".
      InvalidXLateCode();
  }
}

// The formula body of a formula cell's value bytes: form byte and its content.
bool FormulaBody(const uint8_t* v, uint8_t kindByte, uint8_t& form, std::string& body) {
  // A kind byte without the variable flag is a plain cell, which has no body.
  if (!(kindByte & kVariableFlag)) return false;
  ++v;
  if (kindByte & kStyleFlag) v += 2;
  // Skips the cached result: 8 bytes for a number, 4 + 2n for a string of n units, 1 byte for a
  // boolean or error.
  switch (kindByte & kKindMask) {
    case ckFormulaNumber:
      v += 8;
      break;
    case ckFormulaString:
      v += 4 + size_t{Load<uint32_t>(v)} * 2;
      break;
    default:
      v += 1;
      break;
  }
  const uint32_t len = Load<uint32_t>(v);
  v += 4;
  // A length of 0 gives form 0 and an empty body.
  form = len ? v[0] : 0;
  body.assign(reinterpret_cast<const char*>(v) + 1, len ? len - 1 : 0);
  return true;
}
}  // namespace cellcode
}  // namespace vantrel
