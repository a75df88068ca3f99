// vantrel-cli dump [--sheet N | --all] WORKBOOK
//
// Reads a workbook with Vantrel's own reader and prints, for the chosen worksheet (default 0) or
// every worksheet, the line "sheet<TAB>INDEX<TAB>NAME<TAB>LASTROW<TAB>LASTCOL" and then one line
// "REF<TAB>TEXT" per cell whose text is not empty, in row-major order. Text and names are escaped:
// backslash, TAB, LF and CR as \\, \t, \n and \r. A failed read prints the reader's message on
// stderr and exits with 1.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/CellReference.h"

namespace vantrel::cli {
namespace {

void AppendEscaped(const std::string& text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
        break;
    }
  }
}

// Writes the buffer out once it has grown, so a large sheet is never held as text in whole.
void Flush(std::string& out, bool force) {
  if (!force && out.size() < (1u << 20)) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

void DumpSheet(const TXLSWorksheet& sheet, int index, std::string& out) {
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
  TRowAttributes attributes;
  for (int row = 0; row <= lastRow; ++row) {
    if (!cells.RowAttributes(row, attributes)) continue;
    for (int col = 0; col <= lastCol; ++col) {
      if (cells.CellKind(col, row) == ckNone) continue;
      const std::string text = cells.AsString(col, row);
      if (text.empty()) continue;
      out += CellReferenceText(col, row);
      out.push_back('\t');
      AppendEscaped(text, out);
      out.push_back('\n');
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
      if (!sheet.IsChartSheet()) DumpSheet(sheet, i, out);
    }
  } else {
    if (sheetIndex >= reader.SheetCount()) {
      std::fprintf(stderr, "List index out of bounds (%d)\n", sheetIndex);
      return kExitStopped;
    }
    DumpSheet(reader.Sheets(sheetIndex), sheetIndex, out);
  }
  Flush(out, true);
  return std::fflush(stdout) == 0 ? kExitOk : kExitStopped;
}

const TCliCommandRegistrar kDump({"dump", "dump [--sheet N | --all] WORKBOOK", &RunDump});

}  // namespace
}  // namespace vantrel::cli
