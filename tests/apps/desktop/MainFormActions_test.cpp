// The main window's buttons: template copy, help, export, custom goods with the catalogue view,
// code assignment, exit, and the general error handler.

#include "MainFormFixture.h"
#include "base/TextCodec.h"
#include "catalogue/CatalogueDb.h"

namespace vantrel::test {
namespace {

// A custom-goods file (GBK) with two goods, the second of them already named in the catalogue.
std::string GoodsFile(const TTempDir& dir) {
  const std::string text =
      "{商品编码}\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称~~...\r\n"
      "0001~~螺纹钢~~LWG~~~~0.13~~HRB400~~吨~~4200~~N~~N~~N~~1080207050000000000~~N~~钢筋\r\n"
      "0002~~会议服务~~HYFW~~~~0.06~~~~场~~~~N~~N~~N~~3040304010000000000~~N~~会议服务\r\n";
  return dir.Write("goods.txt", Utf8ToGbk(text).bytes);
}

// Two imported lines as the import leaves them: the first without a code.
void FillLines(TInvoiceSheet& sheet) {
  TGridTable& lines = sheet.LineTable;
  lines.SetRowCount(2);
  const char* names[] = {"螺纹钢", "会议服务"};
  for (int r = 0; r < 2; ++r) {
    lines.SetInteger(r, lcNumber, r + 1);
    lines.SetText(r, lcName, names[r]);
    lines.SetText(r, lcQuantity, "10");
    lines.SetText(r, lcPrice, "11.3");
    lines.SetNumber(r, lcAmount, 113);
    lines.SetText(r, lcRate, "0.13");
  }
  lines.SetText(1, lcCode, "3040304010000000000");
  sheet.workbookPath = "/data/三月.xlsx";
  sheet.importEndedNormally = true;
}

TEST_F(MainFormTest, TemplateCopyProposesTheNameAndRemembersTheFolder) {
  Open();
  // No: the older format. The dialog opens on the desktop with the template's name.
  dialogs.confirmAnswers = {false};
  const std::string first = dir.File("Desktop/我的清单.xls");
  dialogs.fileAnswers = {first};
  Button("Btn_Dir")->click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].text, "请问这电脑上安装的Excel的版本是2007或更新的版本吗?");
  EXPECT_EQ(dialogs.calls[0].question, TQuestion::ExcelVersion);
  const TFileDialogRequest& request = dialogs.calls[1].request;
  EXPECT_EQ(dialogs.calls[1].kind, TDialogKind::SaveFile);
  EXPECT_EQ(request.fileName, "开票清单模板.xls");
  EXPECT_EQ(request.filter, "Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx");
  EXPECT_EQ(request.initialFolder, environment.desktopFolder);
  EXPECT_EQ(request.defaultExt, "xls");
  EXPECT_TRUE(request.overwritePrompt);
  // The template was copied and handed to the desktop to open.
  EXPECT_EQ(ReadBytes(first), ReadBytes(environment.resourceFolder + "开票清单模板.xls"));
  EXPECT_EQ(opened, std::vector<std::string>{first});

  // Yes: the newer format, in the folder of the last copy, overwriting what stands there.
  std::filesystem::create_directories(dir.File("lists"));
  const std::string second = dir.Write("lists/old.xlsx", "old");
  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  dialogs.fileAnswers = {second};
  Button("Btn_Dir")->click();
  EXPECT_EQ(dialogs.calls[1].request.fileName, "开票清单模板.xlsx");
  EXPECT_EQ(dialogs.calls[1].request.initialFolder, dir.File("Desktop/"));
  EXPECT_EQ(ReadBytes(second), ReadBytes(environment.resourceFolder + "开票清单模板.xlsx"));
  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  dialogs.fileAnswers = {std::nullopt};
  Button("Btn_Dir")->click();
  EXPECT_EQ(dialogs.calls[1].request.initialFolder, dir.File("lists/"));
  EXPECT_EQ(opened.size(), 2u);  // cancelled: nothing copied, nothing opened
}

TEST_F(MainFormTest, MissingTemplateIsNotReportedAndTheChosenPathIsStillOpened) {
  environment.resourceFolder = dir.File("empty/");
  Open();
  dialogs.confirmAnswers = {true};
  dialogs.fileAnswers = {dir.File("Desktop/copy.xlsx")};
  Button("Btn_Dir")->click();
  EXPECT_EQ(dialogs.Messages().size(), 1u);  // the question only
  EXPECT_FALSE(std::filesystem::exists(dir.File("Desktop/copy.xlsx")));
  EXPECT_EQ(opened, std::vector<std::string>{dir.File("Desktop/copy.xlsx")});
}

TEST_F(MainFormTest, HelpOpensTheGuideBesideTheProgram) {
  Open();
  Button("btn_help")->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], environment.resourceFolder + "Vantrel操作说明.html");
  EXPECT_TRUE(std::filesystem::exists(opened[0]));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, HelpThatNoProgramCanOpenIsExplainedWithItsPath) {
  openFails = true;
  Open();
  Button("btn_help")->click();
  const std::string help = environment.resourceFolder + "Vantrel操作说明.html";
  EXPECT_EQ(opened, std::vector<std::string>{help});
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{
                "warning: 无法打开操作说明。\r\n\r\n请用浏览器打开帮助文件：\r\n" + help});
}

TEST_F(MainFormTest, OutputWritesTheFileAndShowsItsPath) {
  TmainForm& window = Open();
  FillLines(window.Sheet());
  window.Sheet().LineTable.SetText(0, lcCode, "1080207050000000000");
  std::filesystem::create_directories(dir.File("out"));
  const std::string path = dir.File("out/三月.xml");
  dialogs.fileAnswers = {path};
  Button("Btn_Output")->click();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Edit("Edit_XMLFilename")->text(), QString::fromStdString(path));
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].request.initialFolder, environment.desktopFolder);
  EXPECT_EQ(dialogs.calls[0].request.fileName, "三月.xml");
  EXPECT_EQ(dialogs.calls[1].kind, TDialogKind::Information);
  const std::string xml = GbkToUtf8(ReadBytes(path));
  EXPECT_NE(xml.find("<Spmc>螺纹钢</Spmc>"), std::string::npos);
  EXPECT_NE(xml.find("<Je>100</Je>"), std::string::npos);
  // The written path is kept for the next start.
  Close();
  EXPECT_NE(ReadBytes(environment.settingsFile).find("Write=" + path), std::string::npos);
}

// After an import that stopped (a row error, a damaged file) the grid keeps what was read, but
// the export refuses it until an import ends normally: stale lines would go out with the wrong
// tax treatment, and a partial list as if it were whole.
TEST_F(MainFormTest, OutputRefusesTheLinesOfAnImportThatStopped) {
  Open();
  const std::string refusal =
      "error: 上次导入销货清单没有正常完成，不能生成开票文件，"
      "请改正Excel表格后重新导入！";
  const std::string fixtures = std::string(VANTREL_FIXTURES) + "/salesimport/";
  for (const std::string& stopped :
       {fixtures + "rounding.xlsx", dir.Write("damaged.xlsx", "PK\x03\x04 damaged")}) {
    dialogs.fileAnswers = {fixtures + "three-lines.xlsx"};
    dialogs.confirmAnswers = {true};
    Button("Btn_import")->click();
    ASSERT_TRUE(form->Sheet().importEndedNormally);
    dialogs.fileAnswers = {stopped};
    dialogs.confirmAnswers = {false};
    Button("Btn_import")->click();
    EXPECT_GT(form->Sheet().LineTable.RowCount(), 0) << stopped;  // still on show
    dialogs.calls.clear();
    dialogs.fileAnswers = {dir.File("out.xml")};
    Button("Btn_Output")->click();
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{refusal}) << stopped;
    EXPECT_EQ(dialogs.calls.size(), 1u);  // no save dialog
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xml")));
    EXPECT_EQ(Edit("Edit_XMLFilename")->text(), "");
  }
}

TEST_F(MainFormTest, FailureInsideAnActionEndsInAnErrorBoxAndTheWindowStaysUsable) {
  TmainForm& window = Open();
  FillLines(window.Sheet());
  window.Sheet().LineTable.SetText(0, lcCode, "1080207050000000000");
  window.Sheet().LineTable.SetText(0, lcRate, "abc");
  dialogs.fileAnswers = {dir.File("bad.xml")};
  Button("Btn_Output")->click();
  ASSERT_EQ(dialogs.Messages(),
            std::vector<std::string>{"error: 'abc' is not a valid floating point value"});
  EXPECT_FALSE(std::filesystem::exists(dir.File("bad.xml")));
  // No path is shown for a file that was not written; every button works again.
  EXPECT_EQ(Edit("Edit_XMLFilename")->text(), "");
  for (const char* name :
       {"Btn_import", "Btn_Dir", "btn_DRSP", "Btn_Output", "btn_help", "btn_ZDFM", "Btn_exit"})
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  window.Sheet().LineTable.SetText(0, lcRate, "0.13");
  dialogs.calls.clear();
  dialogs.fileAnswers = {dir.File("good.xml")};
  Button("Btn_Output")->click();
  EXPECT_TRUE(std::filesystem::exists(dir.File("good.xml")));
  EXPECT_EQ(Edit("Edit_XMLFilename")->text(), QString::fromStdString(dir.File("good.xml")));

  // A catalogue that cannot be opened fails the assignment with the database's message.
  window.Sheet().LineTable.SetText(0, lcCode, "");
  std::filesystem::remove(environment.catalogueFile);
  std::filesystem::create_directories(environment.catalogueFile);
  window.Catalogue().SetDatabase(environment.catalogueFile);
  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  Button("btn_ZDFM")->click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].kind, TDialogKind::Error);
  EXPECT_FALSE(dialogs.calls[1].text.empty());
  EXPECT_TRUE(Button("btn_ZDFM")->isEnabled());
}

// Answers questions like the scripted dialogs and notes, at every question, whether the window
// let anything else start meanwhile.
class TWatchingDialogs : public TScriptedDialogs {
 public:
  std::function<void()> onConfirm;
  bool Confirm(TQuestion question, const std::string& text) override {
    if (onConfirm) onConfirm();
    return TScriptedDialogs::Confirm(question, text);
  }
};

TEST_F(MainFormTest, WhileAnActionRunsTheButtonsAreDisabledAndTheWindowStaysOpen) {
  TWatchingDialogs watching;
  form = std::make_unique<TmainForm>(environment, &watching);
  std::vector<std::string> enabled;
  bool closed = true;
  watching.onConfirm = [&] {
    for (QPushButton* button : form->findChildren<QPushButton*>())
      if (button->isEnabled()) enabled.push_back(button->objectName().toStdString());
    closed = form->close();
    // A click that arrives meanwhile starts nothing.
    form->Btn_OutputClick();
  };
  watching.confirmAnswers = {true};
  form->btn_ZDFMClick();
  EXPECT_TRUE(enabled.empty());
  EXPECT_FALSE(closed);
  EXPECT_EQ(watching.Messages().size(), 1u);
  EXPECT_FALSE(form->Busy());
  EXPECT_TRUE(form->findChild<QPushButton*>("Btn_Output")->isEnabled());
  form.reset();
}

TEST_F(MainFormTest, GoodsFileIsShownThenSavedAndTheCatalogueListed) {
  TmainForm& window = Open();
  const std::string goods = GoodsFile(dir);
  dialogs.fileAnswers = {goods};
  dialogs.confirmAnswers = {true};
  std::string title;
  onGoodsWindow = [&](TForm_shangpin& goodsWindow) {
    title = goodsWindow.windowTitle().toStdString();
    goodsWindow.Btn_SaveClick();
  };
  Button("btn_DRSP")->click();
  EXPECT_EQ(goodsWindowsShown, 1);
  EXPECT_EQ(title, "导入商品编码文件：" + goods);
  const TFileDialogRequest& request = dialogs.calls[0].request;
  EXPECT_EQ(request.title, "打开 从开票软件导出的自定义商品清单");
  EXPECT_EQ(request.filter, "自定义商品文件(*.txt)|*.txt|所有文件 (*.*)|*.*");
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{"confirm: 将表中的这些商品名单保存到自定义商品库？",
                                      "plain: 保存成功!"}));
  // The catalogue tab lists the catalogue and is brought to the front.
  EXPECT_EQ(CurrentTab(), "自定义商品信息");
  const TGridTable& view = window.Sheet().CatalogueView;
  ASSERT_EQ(view.RowCount(), 2);
  EXPECT_EQ(view.Text(0, ccNumber), "1");
  EXPECT_EQ(view.Text(0, ccMC), "螺纹钢");
  EXPECT_EQ(view.Text(1, ccSSFLBMMC), "会议服务");
  EXPECT_EQ(Find<QTableView>("Grid_ZDYSP")->model()->rowCount(), 2);

  // Code assignment gives the first line the catalogue's code and leaves the typed one alone.
  FillLines(window.Sheet());
  Find<QTabWidget>("Grid")->setCurrentIndex(1);
  dialogs.calls.clear();
  dialogs.confirmAnswers = {true};
  Button("btn_ZDFM")->click();
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"confirm: 根据自定义商品库自动赋值税收分类编码？"});
  EXPECT_EQ(CurrentTab(), "开票销货清单");
  auto* lines = Find<QTableView>("Grid_XHQD")->model();
  EXPECT_EQ(lines->index(0, 8).data().toString(), "1080207050000000000");
  EXPECT_EQ(lines->index(0, 9).data().toString(), "钢筋");
  EXPECT_EQ(lines->index(1, 8).data().toString(), "3040304010000000000");
}

TEST_F(MainFormTest, RejectedGoodsFileIsNotShownButTheCatalogueIsListed) {
  Open();
  dialogs.fileAnswers = {dir.Write("notes.txt", "no marker here\r\n")};
  Button("btn_DRSP")->click();
  EXPECT_EQ(goodsWindowsShown, 0);
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{
                "plain: 文件格式不正确，请检查是否是开票软件中导出的自定义商品文件！"});
  EXPECT_EQ(CurrentTab(), "自定义商品信息");

  // A cancelled file dialog lists nothing; the dialog opens where the last file was.
  Find<QTabWidget>("Grid")->setCurrentIndex(0);
  dialogs.calls.clear();
  dialogs.fileAnswers = {std::nullopt};
  Button("btn_DRSP")->click();
  EXPECT_EQ(CurrentTab(), "开票销货清单");
  EXPECT_EQ(dialogs.calls[0].request.initialFolder, dir.Path() + "/");

  // A file that cannot be read is reported and lists nothing either.
  dialogs.calls.clear();
  dialogs.fileAnswers = {dir.File("missing.txt")};
  Button("btn_DRSP")->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.calls.back().kind, TDialogKind::Error);
  EXPECT_NE(dialogs.calls.back().text.find("missing.txt"), std::string::npos);
  EXPECT_EQ(CurrentTab(), "开票销货清单");
}

TEST_F(MainFormTest, ExitClosesTheWindowAndWritesTheSettings) {
  Open();
  form->show();
  Button("Btn_exit")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(std::filesystem::exists(environment.settingsFile));
}

}  // namespace
}  // namespace vantrel::test
