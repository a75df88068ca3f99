/*
 * Stores a grid of typed cells: each is null, a text, an integer, or a currency held as
 * ten-thousandths. Every access goes through At for bounds checking. The setters convert their
 * input by the column's kind and then call Changed, which holds the notice back while a
 * BeginUpdate batch is open. EndUpdate sends one notice when the outermost batch closes and
 * something changed. CurrencyText and CurrencyDisplayText turn stored units into the text that
 * Value and DisplayText return.
 */
#include "invoice/GridTable.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/NumberText.h"

namespace vantrel {
namespace {

// The largest currency the four-decimal fixed point holds, in whole units.
constexpr double kMaxCurrency = 922337203685477.0;

[[noreturn]] void ThrowRange(double value) {
  throw EConvertError("'" + FloatToText(value) + "' is out of the range of a currency value");
}

// A number rounded to four decimals (through its decimal text) as ten-thousandths.
int64_t ToCurrencyUnits(double value) {
  // A value that is not finite or lies past the fixed-point range throws before any cell is
  // touched.
  if (!std::isfinite(value) || std::fabs(value) > kMaxCurrency) ThrowRange(value);
  const std::string text = RoundDecimalText(value, 4);
  int64_t units = 0;
  bool negative = false;
  // Every digit of the rounded text is gathered with the point skipped, so the text must carry all
  // four decimals. For example, 12.5 as "12.5000" gives 125000.
  for (char ch : text) {
    if (ch == '-')
      negative = true;
    else if (ch >= '0' && ch <= '9')
      units = units * 10 + (ch - '0');
  }
  return negative ? -units : units;
}

}  // namespace

std::string CurrencyText(int64_t units) {
  const bool negative = units < 0;
  // Negating units + 1 and then adding 1 back avoids overflow on the most negative int64_t.
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    // The fraction is printed as four digits with leading zeros, then trailing zeros are dropped.
    // 125000 gives "12", and fraction 5000 → "5000" → "5", so the result is "12.5". -1 gives
    // "-0.0001".
    std::string digits = Format("%04u", static_cast<unsigned>(fraction));
    while (digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out;
}

std::string CurrencyDisplayText(int64_t units) {
  const bool negative = units < 0;
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
  const uint64_t cents = (magnitude + 50) / 100;  // halves away from zero
  // After rounding to cents, 125 units (0.0125) give (125 + 50) / 100 = 1 cent, shown as "0.01".
  // -49 gives 0 cents and no minus sign, so "0.00".
  std::string out = negative && cents != 0 ? "-" : "";
  out += std::to_string(cents / 100) + Format(".%02u", static_cast<unsigned>(cents % 100));
  return out;
}

TGridTable::TGridTable(std::vector<TColumn> columns) : columns_(std::move(columns)) {}

void TGridTable::SetCaption(int col, std::string caption) {
  columns_.at(static_cast<size_t>(col)).caption = std::move(caption);
  Changed();
}

void TGridTable::SetRowCount(int count) {
  if (count < 0) count = 0;
  // New rows are filled with null cells, one per column.
  rows_.resize(static_cast<size_t>(count), std::vector<TCell>(columns_.size()));
  Changed();
}

TGridTable::TCell& TGridTable::At(int row, int col) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
    throw std::out_of_range(Format("Grid index out of range (row %d, column %d)", row, col));
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

const TGridTable::TCell& TGridTable::At(int row, int col) const {
  // The non-const At only looks the cell up, so casting away const here modifies nothing.
  return const_cast<TGridTable*>(this)->At(row, col);
}

bool TGridTable::IsNull(int row, int col) const {
  return std::holds_alternative<std::monostate>(At(row, col));
}

std::optional<std::string> TGridTable::Value(int row, int col) const {
  const TCell& cell = At(row, col);
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* integer = std::get_if<int64_t>(&cell)) return std::to_string(*integer);
  if (const auto* currency = std::get_if<TCurrency>(&cell)) return CurrencyText(currency->units);
  return std::nullopt;
}

std::string TGridTable::Text(int row, int col) const {
  return Value(row, col).value_or("");
}

std::string TGridTable::DisplayText(int row, int col) const {
  if (const auto* currency = std::get_if<TCurrency>(&At(row, col)))
    return CurrencyDisplayText(currency->units);
  return Text(row, col);
}

int64_t TGridTable::CurrencyUnits(int row, int col) const {
  if (const auto* currency = std::get_if<TCurrency>(&At(row, col))) return currency->units;
  return 0;
}

void TGridTable::SetText(int row, int col, std::string_view text) {
  TCell& cell = At(row, col);
  switch (Kind(col)) {
    case TColumnKind::Text:
      cell = std::string(text);
      break;
    case TColumnKind::Integer:
    case TColumnKind::Currency:
      // SetNumber calls Changed itself, hence return rather than break.
      SetNumber(row, col, StrToFloat(text));
      return;
  }
  Changed();
}

void TGridTable::SetNumber(int row, int col, double value) {
  TCell& cell = At(row, col);
  switch (Kind(col)) {
    case TColumnKind::Text:
      cell = FloatToText(value);
      break;
    case TColumnKind::Integer:
      // The check comes before the assignment, so a rejected value leaves the cell as it was.
      if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 9.0e15)
        throw EConvertError("'" + FloatToText(value) + "' is not a valid integer value");
      cell = static_cast<int64_t>(value);
      break;
    case TColumnKind::Currency:
      cell = TCurrency{ToCurrencyUnits(value)};
      break;
  }
  Changed();
}

void TGridTable::SetInteger(int row, int col, int64_t value) {
  TCell& cell = At(row, col);
  switch (Kind(col)) {
    case TColumnKind::Text:
      cell = std::to_string(value);
      break;
    case TColumnKind::Integer:
      cell = value;
      break;
    case TColumnKind::Currency:
      // Bounding by kMaxCurrency keeps value * 10000 inside int64_t.
      if (std::llabs(value) > static_cast<int64_t>(kMaxCurrency))
        ThrowRange(static_cast<double>(value));
      cell = TCurrency{value * 10000};
      break;
  }
  Changed();
}

void TGridTable::SetNull(int row, int col) {
  At(row, col) = std::monostate{};
  Changed();
}

void TGridTable::Changed() {
  // Inside a batch only the flag is set, and EndUpdate later sends the single notice.
  if (updateDepth_ > 0) {
    dirty_ = true;
    return;
  }
  if (listener_) listener_->GridChanged();
}

void TGridTable::EndUpdate() {
  // An EndUpdate at depth 0, with no open batch, does nothing.
  if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_) {
    dirty_ = false;
    if (listener_) listener_->GridChanged();
  }
}

void TGridTable::FitColumns() {
  // Fitting and showing are sent at once; a batch does not hold them back.
  if (listener_) listener_->GridFitColumns();
}

void TGridTable::Show() {
  if (listener_) listener_->GridShow();
}

}  // namespace vantrel
