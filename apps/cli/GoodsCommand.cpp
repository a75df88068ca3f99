// vantrel-cli goods: loads a custom-goods file into the catalogue, as the custom-goods window
// does when the person saves. Doubtful classification codes are printed as the window's question
// and answered Yes, unless --strict answers No: then the run stops with nothing saved.

#include <cstdio>

#include "catalogue/CustomGoodsImport.h"
#include "cli/CliCommand.h"
#include "cli/CliDialogs.h"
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

const TCliCommandRegistrar registrar({"goods", kUsage, RunGoods});

}  // namespace
}  // namespace vantrel::cli
