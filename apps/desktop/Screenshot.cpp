// vantrel-screenshot OUT.png [SALES_LIST] [GOODS_FILE]: makes the main window as a person would
// see it after a day's work (custom goods loaded, invoicing by the rules on, a sales list
// imported, codes assigned, a buyer typed) with every question answered by script, and saves the
// window as a PNG picture. Works on the offscreen platform, so it needs no display. By default it
// uses the example files of the shared examples folder. `vantrel-screenshot --icon OUT.png` saves
// the program's icon instead, `vantrel-screenshot --goods OUT.png [GOODS_FILE]` the custom-goods
// window with that file.

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/FileIO.h"
#include "catalogue/CatalogueDb.h"
#include "desktop/AppIcon.h"
#include "desktop/CustomGoodsWindow.h"
#include "desktop/MainWindow.h"
#include "desktop/UiFont.h"
#include "invoice/ScriptedDialogs.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantrel-screenshot: %s\n", message.c_str());
  return 1;
}

// The custom-goods window for a file, on a private copy of the catalogue.
int GoodsWindowPicture(const std::string& goodsFile, const std::string& out) {
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("vantrel-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string catalogue = (work / "data.dll").string();
  std::error_code ec;
  std::filesystem::copy_file(vantrel::DefaultMainFormEnvironment().catalogueFile, catalogue, ec);
  int status = 0;
  if (ec) {
    status = Fail("cannot copy the catalogue");
  } else {
    vantrel::TScriptedDialogs dialogs;
    vantrel::TForm_shangpin window(goodsFile, catalogue, dialogs);
    window.show();
    QApplication::processEvents();
    if (!window.FileAccepted())
      status = Fail("not a custom-goods file: " + goodsFile);
    else if (!window.grab().save(QString::fromStdString(out)))
      status = Fail("cannot write " + out);
  }
  std::filesystem::remove_all(work, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantrel"));
  QApplication::setFont(vantrel::ChineseUiFont());

  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("--icon")) {
    return vantrel::AppIconImage(256).save(args[1]) ? 0
                                                    : Fail("cannot write " + args[1].toStdString());
  }
  const std::string examples = VANTREL_EXAMPLES "/";
  if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("--goods")) {
    const std::string goods =
        args.size() == 3 ? args[2].toStdString() : examples + "custom-goods-example.txt";
    return GoodsWindowPicture(goods, args[1].toStdString());
  }
  if (args.isEmpty() || args.size() > 3 || args[0].startsWith(QLatin1Char('-'))) {
    std::fputs(
        "usage: vantrel-screenshot OUT.png [SALES_LIST] [GOODS_FILE]\n"
        "       vantrel-screenshot --icon OUT.png\n"
        "       vantrel-screenshot --goods OUT.png [GOODS_FILE]\n",
        stderr);
    return 2;
  }
  const std::string out = args[0].toStdString();
  const std::string salesList =
      args.size() > 1 ? args[1].toStdString() : examples + "sales-list-example.xlsx";
  const std::string goodsFile =
      args.size() > 2 ? args[2].toStdString() : examples + "custom-goods-example.txt";
  for (const std::string& input : {salesList, goodsFile})
    if (!vantrel::FileExists(input)) return Fail("no such file: " + input);

  // A private copy of the catalogue and no settings file, so the picture never depends on (or
  // changes) the user's own.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("vantrel-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  // The sales list is imported from a copy with the name a person would give it.
  const std::string copied =
      (work / ("三月销货清单" + std::filesystem::path(salesList).extension().string())).string();
  std::error_code ec;
  std::filesystem::copy_file(salesList, copied, ec);
  if (ec) return Fail("cannot copy " + salesList);
  vantrel::TMainFormEnvironment environment = vantrel::DefaultMainFormEnvironment();
  const std::string catalogue = (work / "data.dll").string();
  std::filesystem::copy_file(environment.catalogueFile, catalogue, ec);
  if (ec) return Fail("cannot copy the catalogue " + environment.catalogueFile);
  environment.catalogueFile = catalogue;
  environment.settingsFile = (work / "vantrel.ini").string();
  environment.updateAddress.clear();
  environment.openDocument = nullptr;
  environment.showGoodsWindow = [](vantrel::TForm_shangpin& window) { window.Btn_SaveClick(); };

  vantrel::TScriptedDialogs dialogs;
  int status = 0;
  {
    vantrel::TmainForm form(environment, &dialogs);
    form.show();
    // Load the custom goods and save them (replacing goods of the same name).
    dialogs.fileAnswers.push_back(goodsFile);
    dialogs.confirmAnswers.push_back(true);
    form.btn_DRSPClick();
    // Invoicing by the rules, at most 8 lines an invoice, so the totals are the plan's.
    form.Sheet().splitByRules = true;
    form.Sheet().maxLinesPerInvoice = 8;
    form.SheetToControls();
    // Import the sales list: its amounts include tax.
    dialogs.fileAnswers.push_back(copied);
    dialogs.confirmAnswers.push_back(true);
    form.Btn_importClick();
    // Give the lines without a code the catalogue's codes.
    dialogs.confirmAnswers.push_back(true);
    form.btn_ZDFMClick();
    // A buyer, as the person would type it.
    vantrel::TInvoiceSheet& sheet = form.Sheet();
    sheet.buyerName = "上海示例贸易有限公司";
    sheet.buyerTaxId = "91310000MA1FL0XX3K";
    sheet.buyerAddressPhone = "上海市浦东新区示例路88号 021-12345678";
    sheet.buyerBankAccount = "中国工商银行上海示例支行 1001234567890123456";
    sheet.reviewer = "李会计";
    sheet.payee = "王出纳";
    form.SheetToControls();
    form.findChild<QTabWidget*>(QStringLiteral("Grid"))->setCurrentIndex(0);
    QApplication::processEvents();

    for (const std::string& message : dialogs.Messages())
      std::fprintf(stderr, "%s\n", message.c_str());
    if (!form.grab().save(QString::fromStdString(out)))
      status = Fail("cannot write " + out);
    else if (sheet.LineTable.RowCount() == 0)
      status = Fail("the sales list gave no lines");
  }
  std::filesystem::remove_all(work, ec);
  return status;
}
