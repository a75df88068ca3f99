#pragma once
// A table of cells addressed by row and column index, as the main window's grid shows it: the
// invoice lines and the catalogue view are both one of these. Columns have a kind: text, integer,
// or a currency with four decimals. A cell that was never written is null, which every reader
// treats like empty text but which stays distinguishable from an empty text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {

enum class TColumnKind { Text, Integer, Currency };

// What a view of the table is told: contents changed (once per batch), fit the columns to their
// contents, bring the table's tab to the front.
struct TGridListener {
  virtual ~TGridListener() = default;
  virtual void GridChanged() {}
  virtual void GridFitColumns() {}
  virtual void GridShow() {}
};

class TGridTable {
 public:
  struct TColumn {
    std::string caption;
    TColumnKind kind = TColumnKind::Text;
  };

  explicit TGridTable(std::vector<TColumn> columns);

  int ColCount() const { return static_cast<int>(columns_.size()); }
  const std::string& Caption(int col) const {
    return columns_.at(static_cast<size_t>(col)).caption;
  }
  void SetCaption(int col, std::string caption);
  TColumnKind Kind(int col) const { return columns_.at(static_cast<size_t>(col)).kind; }

  // Rows added at the end are null; rows removed at the end are lost.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  void SetRowCount(int count);

  bool IsNull(int row, int col) const;
  // The cell as text: null gives nullopt; an integer its decimal digits; a currency its exact
  // value with trailing zeros dropped (12.5, 100, -0.0001).
  std::optional<std::string> Value(int row, int col) const;
  // The same with null read as empty text.
  std::string Text(int row, int col) const;
  // The text the grid shows: a currency in the "0.00;-0.00" form, everything else as Text.
  std::string DisplayText(int row, int col) const;
  // A currency cell in ten-thousandths (null gives 0).
  int64_t CurrencyUnits(int row, int col) const;

  // Writing. A text column stores text as given and a number as its general float text. An
  // integer column takes integral numbers; a currency column rounds a number to four decimals,
  // halves away from zero. Text into a number column is parsed strictly. A value that a column
  // cannot hold throws EConvertError and leaves the cell unchanged.
  void SetText(int row, int col, std::string_view text);
  void SetNumber(int row, int col, double value);
  void SetInteger(int row, int col, int64_t value);
  void SetNull(int row, int col);

  // Batch update: views are told of changes once, when the outermost batch ends.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();
  void FitColumns();
  void Show();

  void SetListener(TGridListener* listener) { listener_ = listener; }

 private:
  struct TCurrency {
    int64_t units;
  };
  using TCell = std::variant<std::monostate, std::string, int64_t, TCurrency>;

  TCell& At(int row, int col);
  const TCell& At(int row, int col) const;
  void Changed();

  std::vector<TColumn> columns_;
  std::vector<std::vector<TCell>> rows_;
  int updateDepth_ = 0;
  bool dirty_ = false;
  TGridListener* listener_ = nullptr;
};

// One batch update of a table that ends on every way out of the scope (or earlier, by End), so
// the views are told once, after the batch, even when it fails part-way.
class TBatchUpdate {
 public:
  explicit TBatchUpdate(TGridTable& table) : table_(table) { table_.BeginUpdate(); }
  ~TBatchUpdate() { End(); }
  TBatchUpdate(const TBatchUpdate&) = delete;
  TBatchUpdate& operator=(const TBatchUpdate&) = delete;

  void End() {
    if (open_) table_.EndUpdate();
    open_ = false;
  }

 private:
  TGridTable& table_;
  bool open_ = true;
};

// Currency units (ten-thousandths) as exact decimal text without trailing zeros.
std::string CurrencyText(int64_t units);
// Currency units in the "0.00;-0.00" display form: two decimals, halves away from zero, and a
// value that rounds to zero shows "0.00".
std::string CurrencyDisplayText(int64_t units);

}  // namespace vantrel
