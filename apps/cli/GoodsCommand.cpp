// vantrel-cli goods: loads a custom-goods file into the catalogue, as the custom-goods window
// does when the person saves. Doubtful classification codes are printed as the window's question
// and answered Yes, unless --strict answers No: then the run stops with nothing saved.

#include <cstdio>

#include "catalogue/CustomGoodsImport.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
#include "cli/SameFile.h"
#include "invoice/ProgramPaths.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "goods GOODSFILE [--keep-existing] [--strict] [--catalogue FILE]";

int RunGoods(const std::vector<std::string>& args) {
  std::string file, catalogue;
  bool keepExisting = false, strict = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--keep-existing") {
      keepExisting = true;
    } else if (args[i] == "--strict") {
      strict = true;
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
    std::fprintf(stderr, "usage: vantrel-cli %s\n", kUsage);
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
  dialogs.answers[TQuestion::SaveGoodsWithCodeProblems] = !strict;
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
    "  --strict          stop without saving when a classification code is not 19 digits or not\n"
    "                    in the classification table (default: warn and save)\n"
    "  --catalogue FILE  the catalogue (default: the data.dll the window uses)\n";

const TCliCommandRegistrar registrar({"goods", kUsage, RunGoods, kGoodsHelp});

}  // namespace
}  // namespace vantrel::cli
