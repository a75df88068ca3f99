#pragma once
// The byte encoding shared by the cell store's pieces: the flags of a kind byte, unaligned loads
// and stores, and the value of a formula cell (the variable group's content):
//
//   u8 flags (low nibble: formula type; 0x10: reference block follows; 0x20: area block follows)
//   [u16 style] | cached result: f64 number, u32 count + UTF-16 characters, or one byte
//   (boolean, error code) | u32 body length | body: form byte (0 UTF-16 text, 1 8-bit text,
//   255 tokens) and its bytes | [i32 col, i32 row] | [i32 col1, row1, col2, row2]

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "workbook/CellStore.h"

namespace vantrel::cellcode {

constexpr uint8_t kStyleFlag = 0x40;
constexpr uint8_t kVariableFlag = 0x80;
constexpr uint8_t kKindMask = 0x1F;

// Formula cell body: flags byte; its low nibble is the formula type, the high bits mark the
// optional trailing reference blocks.
constexpr uint8_t kFormulaHasRef = 0x10;
constexpr uint8_t kFormulaHasArea = 0x20;

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Put(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

[[noreturn]] void InvalidXLateCode();

// The value bytes of a formula cell, and its kind byte (kind | kVariableFlag | kStyleFlag).
// "Invalid formula cell type" for a result kind outside number, string, boolean and error.
std::vector<uint8_t> EncodeFormulaCell(const TXLSFormulaHelper& formula, uint8_t& kindByte);

// Fills style and cached result of `out` from a formula cell's value bytes.
void DecodeFormulaCell(uint8_t kindByte, const uint8_t* value, TCellValue& out);

// The formula body of a formula cell's value bytes; false when the kind is no formula.
bool FormulaBody(const uint8_t* value, uint8_t kindByte, uint8_t& form, std::string& body);

}  // namespace vantrel::cellcode
