// vantrel-cli catalogue: prints the catalogue view, one goods per line.

#include <cstdio>

#include "base/TextEscape.h"
#include "catalogue/CodeAssignment.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "invoice/InvoiceSheet.h"
#include "invoice/ProgramPaths.h"

namespace vantrel::cli {
namespace {

// Only --catalogue is accepted; any other argument, a bare path included, is a usage error with
// exit 2.
int RunCatalogue(const std::vector<std::string>& args) {
  std::string catalogue;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--catalogue") {
      if (!TakeValue(args, i, catalogue)) return kExitUsage;
    } else {
      std::fprintf(stderr, "vantrel-cli catalogue: unexpected argument '%s'\n", args[i].c_str());
      return kExitUsage;
    }
  }
  // Without the flag, the program uses the catalogue that DefaultCataloguePath picks: data.dll
  // beside the program, or the per-user copy.
  if (catalogue.empty()) catalogue = DefaultCataloguePath();
  TCatalogueDb db(catalogue);
  TInvoiceSheet sheet;
  // ListCatalogue fills sheet.CatalogueView from the database; the rows and columns of that grid
  // are then printed as they stand.
  ListCatalogue(db, sheet);
  const TGridTable& view = sheet.CatalogueView;
  for (int r = 0; r < view.RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < view.ColCount(); ++c) {
      if (c > 0) line += '\t';
      // Each cell is escaped so that a TAB or line break inside it cannot split a goods over two
      // lines or shift its columns.
      line += Escaped(view.Text(r, c));
    }
    std::printf("%s\n", line.c_str());
  }
  return kExitOk;
}

const char* const kCatalogueHelp =
    "Prints the catalogue view, one goods per line: row number, code, name, classification code,\n"
    "classification name and tax rate, separated by TAB (empty where the catalogue holds none).\n"
    "\n"
    "  --catalogue FILE  the catalogue (default: the data.dll the window uses)\n";

// Constructed during static initialisation, so the command is in CliCommands() under the name
// "catalogue" before main looks it up.
const TCliCommandRegistrar registrar({"catalogue", "catalogue [--catalogue FILE]", RunCatalogue,
                                      kCatalogueHelp});

}  // namespace
}  // namespace vantrel::cli
