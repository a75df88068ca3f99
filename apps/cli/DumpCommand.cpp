// vantrel-cli dump [--sheet N | --all] WORKBOOK
//
// Reads a workbook with Vantrel's own reader and prints, for the chosen worksheet (default 0) or
// every worksheet, the line "sheet<TAB>INDEX<TAB>NAME<TAB>LASTROW<TAB>LASTCOL" and then one line
// "REF<TAB>TEXT" per cell whose text is not empty, in row-major order. Text and names are escaped:
// backslash, TAB, LF and CR as \\, \t, \n and \r. A failed read prints the reader's message on
// stderr and exits with 1.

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

// Escapes the text appended to `out` from `from` on, in place.
void EscapeTail(std::string& out, size_t from) {
  size_t i = from;
  while (i < out.size() && out[i] != '\\' && out[i] != '\t' && out[i] != '\n' && out[i] != '\r')
    ++i;
  if (i == out.size()) return;
  const std::string tail = out.substr(from);
  out.resize(from);
  AppendEscaped(tail, out);
}

// An integer count of 10^-places written with its decimals, trailing zeros dropped.
void AppendScaled(int64_t n, int places, std::string& out) {
  char digits[24];
  const bool negative = n < 0;
  uint64_t u = negative ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const char* end = std::to_chars(digits, digits + sizeof digits, u).ptr;
  std::string_view d(digits, static_cast<size_t>(end - digits));
  if (negative) out.push_back('-');
  if (places == 0) {
    out.append(d);
    return;
  }
  std::string padded(d);
  if (padded.size() <= static_cast<size_t>(places))
    padded.insert(0, static_cast<size_t>(places) + 1 - padded.size(), '0');
  const size_t point = padded.size() - static_cast<size_t>(places);
  size_t last = padded.size();
  while (last > point && padded[last - 1] == '0') --last;
  out.append(padded, 0, point);
  if (last > point) {
    out.push_back('.');
    out.append(padded, point, last - point);
  }
}

// Appends the cell's text (escaped) and returns whether it is non-empty. Numbers the store keeps
// as integers, hundredths or ten-thousandths are exact decimals, written here without the general
// float conversion (which gives the same digits for them); everything else is the cell's own
// text.
bool AppendCellText(const TXLSCellStore& cells, const TSharedStringTable& strings, int col, int row,
                    TCellValue& cell, std::string& out) {
  if (!cells.FindCell(col, row, cell)) return false;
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
    case ckDouble:
    case ckFormulaNumber:
      AppendFloatText(cell.number, out);
      return true;
    case ckString16:
    case ckString32:
      if (static_cast<int>(cell.stringIndex) < strings.Count())
        strings.AppendStringTo(static_cast<int>(cell.stringIndex), out);
      break;
    default:
      out += cells.AsString(col, row);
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

// Writes the buffer out once it has grown, so a large sheet is never held as text in whole.
void Flush(std::string& out, bool force) {
  if (!force && out.size() < (1u << 20)) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

void DumpSheet(const TWorkbookData& workbook, const TXLSWorksheet& sheet, int index,
               std::string& out) {
  const int lastRow = sheet.LastRow();
  const int lastCol = sheet.LastCol();
  out += "sheet\t";
  out += std::to_string(index);
  out.push_back('\t');
  AppendEscaped(sheet.Name(), out);
  out.push_back('\t');
  out += std::to_string(lastRow);
  out.push_back('\t');
  out += std::to_string(lastCol);
  out.push_back('\n');
  const TXLSCellStore& cells = sheet.Data().Cells();
  const TSharedStringTable& strings = workbook.strings;
  TCellValue cell;
  for (int row = 0; row <= lastRow; ++row) {
    const int columns = std::min(cells.RowColumnCount(row), lastCol + 1);
    for (int col = 0; col < columns; ++col) {
      const size_t lineStart = out.size();
      AppendReference(col, row, out);
      if (AppendCellText(cells, strings, col, row, cell, out))
        out.push_back('\n');
      else
        out.resize(lineStart);
    }
    Flush(out, false);
  }
}

int Usage() {
  std::fputs("usage: vantrel-cli dump [--sheet N | --all] WORKBOOK\n", stderr);
  return kExitUsage;
}

int RunDump(const std::vector<std::string>& args) {
  int sheetIndex = 0;
  bool all = false;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      all = true;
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

  TXLSReader reader;
  try {
    reader.SetFilename(path);
    reader.Read();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitStopped;
  }
  std::string out;
  if (all) {
    for (int i = 0; i < reader.SheetCount(); ++i) {
      const TXLSWorksheet& sheet = reader.Sheets(i);
      if (!sheet.IsChartSheet()) DumpSheet(reader.Data(), sheet, i, out);
    }
  } else {
    if (sheetIndex >= reader.SheetCount()) {
      std::fprintf(stderr, "List index out of bounds (%d)\n", sheetIndex);
      return kExitStopped;
    }
    DumpSheet(reader.Data(), reader.Sheets(sheetIndex), sheetIndex, out);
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
    "  --all      every worksheet\n";

const TCliCommandRegistrar kDump({"dump", "dump [--sheet N | --all] WORKBOOK", &RunDump,
                                  kDumpHelp});

}  // namespace
}  // namespace vantrel::cli
