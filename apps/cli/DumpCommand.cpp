// vantrel-cli dump [--sheet N | --all] [--count] WORKBOOK
//
// Reads a workbook with Vantrel's own reader and prints, for the chosen worksheet (default 0) or
// every worksheet, the line "sheet<TAB>INDEX<TAB>NAME<TAB>LASTROW<TAB>LASTCOL" and then one line
// "REF<TAB>TEXT" per cell whose text is not empty, in row-major order. Text and names are escaped:
// backslash, TAB, LF and CR as \\, \t, \n and \r. With --count it takes every cell's value and
// prints only "sheet<TAB>INDEX<TAB>NAME<TAB>N" per worksheet (every worksheet unless --sheet
// names one), N the cells with text. A failed read prints the reader's message on stderr and
// exits with 1.
//
// Output goes through one buffer written out a megabyte at a time; a cell's text is built in
// place at the buffer's end, so walking a sheet allocates nothing per cell.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "base/TextEscape.h"
#include "cli/CliCommand.h"
#include "workbook/XLSReader.h"

namespace vantrel::cli {
namespace {

constexpr size_t kFlushBytes = 1u << 20;

bool NeedsEscape(char c) {
  return c == '\\' || c == '\t' || c == '\n' || c == '\r';
}

// Escapes the text appended to `out` from `from` on, in place: the tail is widened by one byte
// per character to escape and rewritten from its end, so no second buffer is needed.
void EscapeTail(std::string& out, size_t from) {
  size_t extra = 0;
  for (size_t i = from; i < out.size(); ++i) extra += NeedsEscape(out[i]);
  if (extra == 0) return;
  size_t read = out.size();
  out.resize(out.size() + extra);
  size_t write = out.size();
  while (read > from) {
    const char c = out[--read];
    if (!NeedsEscape(c)) {
      out[--write] = c;
      continue;
    }
    out[--write] = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
    out[--write] = '\\';
  }
}

// An integer count of 10^-places written with its decimals, trailing zeros dropped.
void AppendScaled(int64_t n, int places, std::string& out) {
  // Room for the digits of any int64 and the zeros that pad them to places + 1 digits.
  char digits[32];
  const bool negative = n < 0;
  const uint64_t u = negative ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const size_t pad = static_cast<size_t>(places) + 1;
  char* end = std::to_chars(digits + pad, digits + sizeof digits, u).ptr;
  char* first = digits + pad;
  while (end - first < static_cast<std::ptrdiff_t>(pad)) *--first = '0';
  if (negative) out.push_back('-');
  const char* point = end - places;
  const char* last = end;
  while (last > point && last[-1] == '0') --last;
  out.append(first, static_cast<size_t>(point - first));
  if (last > point) {
    out.push_back('.');
    out.append(point, static_cast<size_t>(last - point));
  }
}

// Appends the cell's text (escaped) and returns whether it is non-empty. Numbers the store keeps
// as integers, hundredths or ten-thousandths are exact decimals, written here without the general
// float conversion (which gives the same digits for them); everything else is the cell's own
// text.
bool AppendCellText(const TSharedStringTable& strings, const TCellValue& cell, std::string& out) {
  const size_t from = out.size();
  switch (cell.kind) {
    case ckInt8:
    case ckInt16:
    case ckInt32:
      AppendScaled(static_cast<int64_t>(cell.number), 0, out);
      return true;
    case ckHundredths:
      AppendScaled(std::llround(cell.number * 100), 2, out);
      return true;
    case ckTenThousandths:
      AppendScaled(std::llround(cell.number * 10000), 4, out);
      return true;
    case ckSingle:
    case ckDouble:
    case ckFormulaNumber:
      AppendFloatText(cell.number, out);
      return true;
    case ckString16:
    case ckString32:
      if (static_cast<int>(cell.stringIndex) < strings.Count())
        strings.AppendStringTo(static_cast<int>(cell.stringIndex), out);
      break;
    case ckFormulaString:
      out += cell.text;
      break;
    case ckBoolean:
    case ckFormulaBoolean:
      out += cell.boolean ? "TRUE" : "FALSE";
      break;
    case ckError:
    case ckFormulaError:
      out += ErrorText(cell.error);
      break;
    default:
      break;
  }
  EscapeTail(out, from);
  return out.size() > from;
}

// "A1" and a TAB.
void AppendReference(int col, int row, std::string& out) {
  char letters[4];
  int n = 0;
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out.push_back(letters[--n]);
  char digits[12];
  out.append(digits, static_cast<size_t>(std::to_chars(digits, digits + 12, row + 1).ptr - digits));
  out.push_back('\t');
}

void AppendNumber(int64_t n, std::string& out) {
  char digits[24];
  out.append(digits, static_cast<size_t>(std::to_chars(digits, digits + 24, n).ptr - digits));
}

// Writes the buffer out once it has grown, so a large sheet is never held as text in whole.
void Flush(std::string& out, bool force) {
  if (!force && out.size() < kFlushBytes) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

// Calls onRow() after each row's cells were offered to onCell(col, row, value): every stored cell
// of the sheet's used area, row by row, each row's cells walked in one pass.
template <typename TOnCell, typename TOnRow>
void WalkCells(const TXLSWorksheet& sheet, TOnCell onCell, TOnRow onRow) {
  const int lastRow = sheet.LastRow();
  const int lastCol = sheet.LastCol();
  const TXLSCellStore& cells = sheet.Data().Cells();
  TCellValue cell;
  for (int row = 0; row <= lastRow; ++row) {
    TXLSCellStore::TRowCells walk(cells, row);
    for (int col; walk.Next(col, cell) && col <= lastCol;) onCell(col, row, cell);
    onRow();
  }
}

void AppendSheetStart(const TXLSWorksheet& sheet, int index, std::string& out) {
  out += "sheet\t";
  AppendNumber(index, out);
  out.push_back('\t');
  AppendEscaped(sheet.Name(), out);
  out.push_back('\t');
}

void DumpSheet(const TWorkbookData& workbook, const TXLSWorksheet& sheet, int index,
               std::string& out) {
  AppendSheetStart(sheet, index, out);
  AppendNumber(sheet.LastRow(), out);
  out.push_back('\t');
  AppendNumber(sheet.LastCol(), out);
  out.push_back('\n');
  WalkCells(
      sheet,
      [&](int col, int row, const TCellValue& cell) {
        const size_t lineStart = out.size();
        AppendReference(col, row, out);
        if (AppendCellText(workbook.strings, cell, out))
          out.push_back('\n');
        else
          out.resize(lineStart);
      },
      [&] { Flush(out, false); });
}

// Whether a cell has text, judged from its value as the store gives it: a
// number, a truth value or an error always has text; a string has text when it holds a character.
// These are exactly the cells the dump prints a line for, found without writing their text.
bool HasText(const TSharedStringTable& strings, const TCellValue& cell) {
  switch (cell.kind) {
    case ckInt8:
    case ckInt16:
    case ckInt32:
    case ckHundredths:
    case ckTenThousandths:
    case ckSingle:
    case ckDouble:
    case ckFormulaNumber:
    case ckBoolean:
    case ckFormulaBoolean:
      return true;
    case ckError:
    case ckFormulaError:
      return *ErrorText(cell.error) != '\0';
    case ckString16:
    case ckString32:
      return static_cast<int>(cell.stringIndex) < strings.Count() &&
             strings.CharCount(static_cast<int>(cell.stringIndex)) > 0;
    case ckFormulaString:
      return !cell.text.empty();
    default:
      return false;
  }
}

// Takes every cell's value as the import would and counts those with text.
void CountSheet(const TWorkbookData& workbook, const TXLSWorksheet& sheet, int index,
                std::string& out) {
  int64_t count = 0;
  WalkCells(
      sheet, [&](int, int, const TCellValue& cell) { count += HasText(workbook.strings, cell); },
      [] {});
  AppendSheetStart(sheet, index, out);
  AppendNumber(count, out);
  out.push_back('\n');
}

int Usage() {
  std::fputs("usage: vantrel-cli dump [--sheet N | --all] [--count] WORKBOOK\n", stderr);
  return kExitUsage;
}

int RunDump(const std::vector<std::string>& args) {
  int sheetIndex = -1;
  bool all = false;
  bool count = false;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--count") {
      count = true;
    } else if (args[i] == "--sheet") {
      if (i + 1 >= args.size()) return Usage();
      try {
        size_t used = 0;
        sheetIndex = std::stoi(args[++i], &used);
        if (used != args[i].size() || sheetIndex < 0) return Usage();
      } catch (const std::exception&) {
        return Usage();
      }
    } else if (path.empty() && (args[i].empty() || args[i][0] != '-')) {
      path = args[i];
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  // --count alone goes through every worksheet; a plain dump shows sheet 0 unless told otherwise.
  if (count && sheetIndex < 0) all = true;
  if (sheetIndex < 0) sheetIndex = 0;

  TXLSReader reader;
  try {
    reader.SetFilename(path);
    reader.Read();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitStopped;
  }
  if (!all && sheetIndex >= reader.SheetCount()) {
    std::fprintf(stderr, "List index out of bounds (%d)\n", sheetIndex);
    return kExitStopped;
  }
  std::string out;
  out.reserve(kFlushBytes + 4096);
  const auto emit = [&](int i) {
    if (count)
      CountSheet(reader.Data(), reader.Sheets(i), i, out);
    else
      DumpSheet(reader.Data(), reader.Sheets(i), i, out);
  };
  if (all) {
    for (int i = 0; i < reader.SheetCount(); ++i)
      if (!reader.Sheets(i).IsChartSheet()) emit(i);
  } else {
    emit(sheetIndex);
  }
  Flush(out, true);
  return std::fflush(stdout) == 0 ? kExitOk : kExitStopped;
}

const char* const kDumpHelp =
    "Reads WORKBOOK with Vantrel's own reader and prints, per worksheet, the line\n"
    "\"sheet<TAB>INDEX<TAB>NAME<TAB>LASTROW<TAB>LASTCOL\", then \"REF<TAB>TEXT\" for every cell\n"
    "with text, row by row (TEXT escaped: \\\\, \\t, \\n, \\r). Exit 1 when the workbook\n"
    "cannot be read.\n"
    "\n"
    "  --sheet N  the worksheet at index N (default 0)\n"
    "  --all      every worksheet\n"
    "  --count    print \"sheet<TAB>INDEX<TAB>NAME<TAB>N\" instead, N the cells with text; every\n"
    "             worksheet unless --sheet names one\n";

const TCliCommandRegistrar kDump({"dump", "dump [--sheet N | --all] [--count] WORKBOOK", &RunDump,
                                  kDumpHelp});

}  // namespace
}  // namespace vantrel::cli
