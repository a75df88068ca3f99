// vantrel-cli goods: loads a custom-goods file into the catalogue, as the custom-goods window
// does when the person saves.

#include <cstdio>

#include "catalogue/CustomGoodsImport.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "cli/SameFile.h"
#include "invoice/ProgramPaths.h"

namespace vantrel::cli {
namespace {

int RunGoods(const std::vector<std::string>& args) {
  std::string file, catalogue;
  bool keepExisting = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--keep-existing") {
      keepExisting = true;
    } else if (args[i] == "--catalogue") {
      if (!TakeValue(args, i, catalogue)) return kExitUsage;
    } else if (args[i].starts_with("-") || !file.empty()) {
      std::fprintf(stderr, "vantrel-cli goods: unexpected argument '%s'\n", args[i].c_str());
      return kExitUsage;
    } else {
      file = args[i];
    }
  }
  if (file.empty()) {
    std::fputs("usage: vantrel-cli goods GOODSFILE [--keep-existing] [--catalogue FILE]\n", stderr);
    return kExitUsage;
  }
  if (catalogue.empty()) catalogue = DefaultCataloguePath();
  // Staging and saving write the catalogue while the goods file is read from.
  if (SameFile(file, catalogue)) {
    std::fprintf(stderr, "vantrel-cli goods: the goods file is the catalogue itself: %s\n",
                 file.c_str());
    return kExitUsage;
  }
  TCliDialogs dialogs;
  TCustomGoodsImport goods(catalogue, dialogs);
  if (!goods.LoadCustomGoods(file)) return kExitStopped;
  if (goods.StagingError()) {
    dialogs.Error(*goods.StagingError());
    return kExitStopped;
  }
  goods.replaceSameName = !keepExisting;
  return goods.SaveToCatalogue() ? kExitOk : kExitStopped;
}

const char* const kGoodsHelp =
    "Loads GOODSFILE, the custom-goods file exported by the invoicing software, and saves its\n"
    "goods to the catalogue as the custom-goods window does. Exit 0 when they were saved, 1 when\n"
    "the file was rejected, 2 for a usage error.\n"
    "\n"
    "  --keep-existing   keep goods already in the catalogue under the same name (default:\n"
    "                    replace them)\n"
    "  --catalogue FILE  the catalogue (default: the data.dll the window uses)\n";

const TCliCommandRegistrar registrar({"goods",
                                      "goods GOODSFILE [--keep-existing] [--catalogue FILE]",
                                      RunGoods, kGoodsHelp});

}  // namespace
}  // namespace vantrel::cli
