#include "salesimport/SalesListImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/NumberText.h"
#include "base/TrimText.h"
#include "catalogue/CatalogueStatements.h"

namespace vantrel {

// What differs between reading with the workbook reader and the fallback reading.
struct TSalesListImport::TReadRules {
  bool roundAmount;            // the amount is rounded to cents before it is stored and tested
  bool processEvents;          // the window repaints every tenth row
  const char* fewColumnsText;  // the warning for fewer than six columns
};

namespace {

constexpr int kMaxColumns = 13;
constexpr int kMinColumns = 6;
constexpr int kAmountColumn = 6;
constexpr int kRateColumn = 7;
constexpr int kCodeColumn = 8;
constexpr int kOwnCodeColumn = 9;

// R(x): x rounded to two decimals through its decimal text.
double R(long double x) {
  return RoundDecimal(static_cast<double>(x), 2);
}

// A classification or own goods code typed as a number keeps its integer digits
// (1010101010000000000, not 1.01010101E18).
std::string CodeText(const TSalesListSheet& source, int row, int col, std::string text) {
  const std::optional<double> number = source.CellNumber(row, col);
  if (!number || !std::isfinite(*number) || *number != std::trunc(*number) ||
      std::fabs(*number) >= 1e21)
    return text;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", *number);
  return buf;
}

}  // namespace

TSalesListImport::TSalesListImport(TInvoiceSheet& sheet, TUserDialogs& dialogs,
                                   TCatalogueDb& catalogue, TSalesListReaders readers)
    : sheet_(sheet), dialogs_(dialogs), catalogue_(catalogue), readers_(std::move(readers)) {}

void TSalesListImport::ResetTotals() {
  totalInclusive_ = totalExclusive_ = totalTax_ = 0;
  errorText_.clear();
}

TImportResult TSalesListImport::ImportSalesList(const std::string& readFolder) {
  TFileDialogRequest request;
  request.title = "导入开票销货清单（Excel表格）";
  request.filter = "开票清单(Excel表格)|*.xlsx;*.xls|所有文件 (*.*)|*.*";
  if (FileExists(sheet_.workbookPath))
    request.fileName = sheet_.workbookPath;
  else
    request.initialFolder = readFolder;
  const std::optional<std::string> path = dialogs_.OpenFile(request);
  if (!path) return TImportResult::Cancelled;
  sheet_.workbookPath = *path;
  sheet_.importEndedNormally = false;  // until this import has read its whole list
  codeNames_.clear();                  // the catalogue may have changed since the last import

  const bool inclusive =
      dialogs_.Confirm(TQuestion::AmountsIncludeTax,
                       "开票清单Excel表格中的金额可以是【含税价】或【不含税价】，\r\n\r\n"
                       "请问这开票清单中的金额是【含税价】吗？");
  sheet_.TaxInclusive = inclusive;
  sheet_.SetPriceCaptions(inclusive);
  sheet_.invoiceFilePath.clear();  // an earlier export no longer matches the lines
  limit_ = sheet_.InvoiceLimit();
  sheet_.totalInclusive.clear();
  sheet_.totalExclusive.clear();
  sheet_.totalTax.clear();
  ResetTotals();

  static const TReadRules kComponent{true, true, "开票清单的Excel表数据有问题，列数不满6列!"};
  static const TReadRules kFallback{false, false, "开票清单的Excel表有问题，列数不满6列!"};

  TImportResult result;
  std::string readerError;
  try {
    const std::unique_ptr<TSalesListSheet> source = readers_.component(sheet_.workbookPath);
    result = ReadSheet(*source, kComponent);
  } catch (const std::exception& e) {
    readerError = e.what();
    result = TImportResult::FallbackFailed;
  }

  if (result == TImportResult::FallbackFailed) {
    // The reader failed: read the file once more through the fallback, afresh. The reader's
    // message is shown only when there is no fallback or it cannot open the file either.
    std::unique_ptr<TSalesListSheet> source;
    try {
      if (readers_.fallback) source = readers_.fallback(sheet_.workbookPath);
    } catch (const std::exception&) {
      source.reset();
    }
    if (!source) {
      dialogs_.Error(readerError);
      return TImportResult::FallbackFailed;
    }
    ResetTotals();
    try {
      result = ReadSheet(*source, kFallback);
    } catch (const std::exception& e) {
      dialogs_.Error(e.what());
      return TImportResult::FallbackFailed;
    }
  }
  if (result == TImportResult::EarlyWarning) return result;
  ShowSummary();
  sheet_.importEndedNormally = result == TImportResult::Completed;
  return result;
}

TImportResult TSalesListImport::ReadSheet(const TSalesListSheet& source, const TReadRules& rules) {
  const int rows = source.RowCount();
  int cols = source.ColCount();
  if (rows < 2) {
    dialogs_.Warning("开票清单的Excel表不满两行，无数据!");
    return TImportResult::EarlyWarning;
  }
  if (cols >= kMaxColumns) cols = kMaxColumns;
  if (cols < kMinColumns) {
    dialogs_.Warning(rules.fewColumnsText);
    return TImportResult::EarlyWarning;
  }
  TGridTable& lines = sheet_.LineTable;
  lines.SetRowCount(0);
  TBatchUpdate batch(lines);
  const TRowsEnd end = ReadRows(source, rows, cols, rules);
  batch.End();
  FinishLines();
  return end == TRowsEnd::Error ? TImportResult::RowError : TImportResult::Completed;
}

TSalesListImport::TRowsEnd TSalesListImport::ReadRows(const TSalesListSheet& source, int rows,
                                                      int cols, const TReadRules& rules) {
  TGridTable& lines = sheet_.LineTable;
  for (int r = 2; r <= rows; ++r) {
    if (rules.processEvents && r % 10 == 0) dialogs_.ProcessEvents();
    // A row without a goods name ends the list before any of its cells is checked: a row whose
    // cells were cleared but that keeps its borders lies inside the used area and is no line.
    // Lines typed below such a row would be lost unseen, so the user is told how many there are.
    if (TrimView(source.CellText(r, 1)).empty()) {
      if (const int left = RowsWithData(source, r + 1, rows, cols, rules); left > 0)
        dialogs_.Warning("第" + std::to_string(r) + "行商品名称为空，其后还有" +
                         std::to_string(left) + "行数据未导入");
      return TRowsEnd::EmptyName;
    }
    const int line = r - 2;
    // The table grows by the lines actually read: the row count is what the file declares, and a
    // file of a few bytes may declare a million rows.
    lines.SetRowCount(line + 1);
    double amount = 0, rate = 0;
    lines.SetInteger(line, lcNumber, r - 1);
    for (int c = 1; c <= cols; ++c) {
      std::string t = TrimText(source.CellText(r, c));
      if (c == kAmountColumn || c == kRateColumn) {
        try {
          double v = StrToFloat(t);
          if (c == kAmountColumn && rules.roundAmount) v = RoundDecimal(v, 2);
          lines.SetNumber(line, c, v);
          if (c == kAmountColumn) {
            if (v == 0) throw EConvertError("金额不该为0");
            amount = v;
          } else {
            rate = v;
          }
        } catch (const std::exception& e) {
          errorText_ += "\r\nExcel表的第" + std::to_string(r) + "行，第" + std::to_string(c) +
                        "列" + "应该是数字！【" + e.what() + "】，请参照模板填写。";
        }
        continue;
      }
      if (c == kCodeColumn || c == kOwnCodeColumn) t = CodeText(source, r, c, std::move(t));
      try {
        lines.SetText(line, c > kCodeColumn ? c + 1 : c, t);
      } catch (const std::exception&) {
        errorText_ += "\r\nExcel表的第" + std::to_string(r) + "行，第" + std::to_string(c) + "列" +
                      "数据格式错误，请参照模板填写。";
      }
    }
    LookupCodeName(line);
    if (!errorText_.empty()) {
      lines.SetRowCount(r - 1);  // the failing row stays as the last line
      dialogs_.Plain(errorText_);
      return TRowsEnd::Error;
    }
    if (sheet_.TaxInclusive) {
      const double t = R(static_cast<long double>(amount) / (static_cast<long double>(rate) + 1) *
                         static_cast<long double>(rate));
      totalInclusive_ += amount;
      totalTax_ += t;
      totalExclusive_ = totalExclusive_ + amount - t;
    } else {
      const double t = R(static_cast<long double>(amount) * static_cast<long double>(rate));
      totalInclusive_ = totalInclusive_ + amount + t;
      totalTax_ += t;
      totalExclusive_ += amount;
    }
  }
  return TRowsEnd::AllRead;
}

// The rows from `from` to `rows` with at least one non-blank cell in the columns read.
int TSalesListImport::RowsWithData(const TSalesListSheet& source, int from, int rows, int cols,
                                   const TReadRules& rules) {
  const int last = std::min(rows, source.LastCellRow());
  int count = 0;
  for (int r = from; r <= last; ++r) {
    if (rules.processEvents && r % 1000 == 0) dialogs_.ProcessEvents();
    for (int c = 1; c <= cols; ++c) {
      if (!TrimView(source.CellText(r, c)).empty()) {
        ++count;
        break;
      }
    }
  }
  return count;
}

void TSalesListImport::LookupCodeName(int line) {
  TGridTable& lines = sheet_.LineTable;
  const std::optional<std::string> code = lines.Value(line, lcCode);
  if (!code || code->empty()) return;
  const std::string trimmed = TrimText(*code);
  auto known = codeNames_.find(trimmed);
  if (known == codeNames_.end()) {
    std::optional<std::string> name;
    try {
      const TQueryResult found = catalogue_.Query(sql::kFindCodeName, {trimmed});
      if (!found.rows.empty()) name = found.Text(0, "SPMC");
    } catch (const std::exception&) {
      // A missing or damaged catalogue only leaves the name empty.
    }
    known = codeNames_.emplace(trimmed, std::move(name)).first;
  }
  if (known->second) lines.SetText(line, lcCodeName, *known->second);
}

void TSalesListImport::FinishLines() {
  sheet_.LineTable.FitColumns();
  sheet_.LineTable.Show();
}

void TSalesListImport::ShowSummary() {
  const std::string inclusive = FormatMoney(static_cast<double>(totalInclusive_));
  const std::string exclusive = FormatMoney(static_cast<double>(totalExclusive_));
  const std::string tax = FormatMoney(static_cast<double>(totalTax_));
  dialogs_.Information("本开票清单合计数\r\n\r\n　含税金额合计：" + inclusive +
                       "\r\n不含税金额合计：" + exclusive + "\r\n　　　税额合计：" + tax);
  // Compared as the summary shows it, rounded to cents: 99999.99 + 0.01 is exactly 100000.00.
  // Invoicing by the rules splits the list under the limit instead, so there is nothing to warn of.
  if (R(totalExclusive_) > limit_ && !sheet_.splitByRules)
    dialogs_.Warning("请注意，这张发票的金额合计数超过了设置的发票开票限额【" +
                     TrimText(sheet_.LimitEntryText()) + "】!");
  sheet_.totalInclusive = inclusive;
  sheet_.totalExclusive = exclusive;
  sheet_.totalTax = tax;
}

}  // namespace vantrel
