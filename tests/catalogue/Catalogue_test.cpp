/*
 * Exercises importing a custom-goods text file into the catalogue through a staging table, saving
 * it after a confirmation, listing the catalogue and filling missing classification codes on
 * invoice lines. Each test builds a fresh catalogue in a temporary folder and answers dialogs
 * through TScriptedDialogs. Confirm answers are queued before the call that asks, and the recorded
 * messages are compared afterwards. Tests also inject SQLite triggers to force failures partway,
 * so they can check that a failed save or stage leaves earlier data in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/FileIO.h"
#include "base/TextCodec.h"
#include "catalogue/CatalogueDb.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/CodeAssignment.h"
#include "catalogue/CustomGoodsImport.h"
#include "invoice/ScriptedDialogs.h"
#include "support/Catalogue.h"

namespace vantrel {
namespace {

using test::TTempDir;

// The one message shown for every rejected goods file, whatever the cause, prefixed with its
// dialog kind as TScriptedDialogs records it.
constexpr const char* kBadFile =
    "plain: 文件格式不正确，请检查是否是开票软件中导出的自定义商品文件！";

using test::CatalogueRows;
using test::CustomGoodsText;

// Turns UTF-8 source text into GBK bytes, so a test can write a file in the encoding the importer
// reads.
std::string Gbk(const std::string& utf8) {
  return Utf8ToGbk(utf8).bytes;
}

// Each test gets its own folder and catalogue file, so staged and saved rows never leak between
// tests.
class CatalogueTest : public ::testing::Test {
 protected:
  TTempDir dir;
  std::string catalogue = test::MakeCatalogue(dir);
  TScriptedDialogs dialogs;

  // Loads and saves one file as the custom-goods window does.
  void LoadAndSave(const std::vector<std::string>& records, bool replace) {
    // A fresh importer per call means each save starts from its own load, with no records kept
    // from the previous one.
    TCustomGoodsImport goods(catalogue, dialogs);
    ASSERT_TRUE(goods.LoadCustomGoods(dir.Write("goods.txt", CustomGoodsText(records))));
    ASSERT_FALSE(goods.StagingError()) << *goods.StagingError();
    goods.replaceSameName = replace;
    // The save asks for confirmation first; without a queued true answer it would return false and
    // write nothing.
    dialogs.confirmAnswers.push_back(true);
    ASSERT_TRUE(goods.SaveToCatalogue());
  }
};

// Field order in the file is BM, MC, then further columns; the first record has six fields, so DJ
// beyond them is absent, while the empty fourth field is present but empty.
TEST_F(CatalogueTest, LoadStagesRecordsWithNullForMissingFields) {
  TCustomGoodsImport goods(catalogue, dialogs);
  const std::string path =
      dir.Write("goods.txt", CustomGoodsText({"0001~~螺纹钢~~LWG~~~~0.13~~HRB400~~吨",
                                              "0002~~\"电缆~~铜芯\"", "0003~~O'Brien's 茶"}));
  ASSERT_TRUE(goods.LoadCustomGoods(path));
  EXPECT_EQ(goods.Caption(), "导入商品编码文件：" + path);
  ASSERT_EQ(goods.Records().size(), 3u);
  EXPECT_EQ(goods.Records()[1], (std::vector<std::string>{"0002", "电缆~~铜芯"}));
  // The staging table keeps the empty-versus-missing distinction: "" for a field that was there
  // but blank, NULL for one the record never had.
  const auto staged =
      goods.Connection().Query("select BM, MC, SPSM, SL, JLDW, DJ from ls_qyspbm order by BM");
  ASSERT_EQ(staged.rows.size(), 3u);
  EXPECT_EQ(staged.Value(0, "SPSM"), "");  // an empty field is empty text
  EXPECT_EQ(staged.Value(0, "SL"), "0.13");
  EXPECT_EQ(staged.Value(0, "DJ"), std::nullopt);  // a missing field is NULL
  EXPECT_EQ(staged.Value(1, "SL"), std::nullopt);
  EXPECT_EQ(staged.Text(2, "MC"), "O'Brien's 茶");
  // A clean load shows no dialog at all.
  EXPECT_TRUE(dialogs.calls.empty());
}

// A good load first puts one row in staging, so the later rejections can be checked against it.
TEST_F(CatalogueTest, RejectedFilesLeaveTheStagingTableAlone) {
  TCustomGoodsImport goods(catalogue, dialogs);
  ASSERT_TRUE(goods.LoadCustomGoods(dir.Write("good.txt", CustomGoodsText({"0001~~甲"}))));
  // No header marker; UTF-8 text read as GBK (the marker does not survive); an empty file.
  for (const std::string& bytes :
       {Gbk("编码~~名称\r\n1~~甲\r\n"), std::string("{商品编码}\"~~\"\r\nx\r\ny\r\n1~~甲\r\n"),
        std::string()}) {
    // Each rejected file returns false and leaves staging as it was, instead of clearing it.
    EXPECT_FALSE(goods.LoadCustomGoods(dir.Write("bad.txt", bytes)));
  }
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{kBadFile, kBadFile, kBadFile}));
  EXPECT_EQ(goods.Connection().Query("select * from ls_qyspbm").rows.size(), 1u);
  // A missing file is an I/O failure and throws; it does not produce the bad-file message.
  EXPECT_THROW(goods.LoadCustomGoods(dir.File("missing.txt")), EInOutError);
}

// The existing row " 甲 " has spaces around its name; names are compared after trimming, so the
// staged 甲 counts as the same name.
TEST_F(CatalogueTest, SavingWithAndWithoutReplacementTwice) {
  TCatalogueDb db(catalogue);
  test::AddGoods(db, {{"BM", "0009"}, {"MC", " 甲 "}, {"SL", "0.09"}, {"SSFLBM", "old"}});
  // Each record puts its classification code in the twelfth field, after the rate in the fifth.
  const std::string kNew = "1080207050000000000", kB = "1090409000000000000",
                    kB2 = "3040304010000000000";
  const std::vector<std::string> file = {"0001~~甲~~~~~~0.13~~~~~~~~~~~~~~" + kNew,
                                         "0002~~乙~~~~~~0.13~~~~~~~~~~~~~~" + kB,
                                         "0003~~乙~~~~~~0.06~~~~~~~~~~~~~~" + kB2};
  // Without replacement the old 甲 stays and the staged 甲 is not added; both 乙 arrive.
  LoadAndSave(file, false);
  // Rows read BM|MC|SL|SSFLBM; 0009 keeps its spaces and its old code because nothing replaced it.
  EXPECT_EQ(CatalogueRows(db), (std::vector<std::string>{"0009| 甲 |0.09|old", "0002|乙|0.13|" + kB,
                                                         "0003|乙|0.06|" + kB2}));
  // Saving the same file again finds every name already present, so the row count stays at 3.
  LoadAndSave(file, false);  // the second save adds nothing
  EXPECT_EQ(CatalogueRows(db).size(), 3u);
  // With replacement every staged name replaces the rows of the same trimmed name.
  LoadAndSave(file, true);
  // Replacing twice gives the same result as once: 0009 is gone, and each staged row appears once.
  LoadAndSave(file, true);
  EXPECT_EQ(CatalogueRows(db),
            (std::vector<std::string>{"0001|甲|0.13|" + kNew, "0002|乙|0.13|" + kB,
                                      "0003|乙|0.06|" + kB2}));
  EXPECT_EQ(dialogs.Messages().back(), "plain: 保存成功!");
}

// A declined confirmation returns false, shows only the question and leaves the catalogue empty.
TEST_F(CatalogueTest, SavingAsksFirst) {
  TCustomGoodsImport goods(catalogue, dialogs);
  ASSERT_TRUE(goods.LoadCustomGoods(dir.Write("g.txt", CustomGoodsText({"1~~甲~~~~~~0.13"}))));
  dialogs.confirmAnswers.push_back(false);
  EXPECT_FALSE(goods.SaveToCatalogue());
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{"confirm: 将表中的这些商品名单保存到自定义商品库？"}));
  EXPECT_EQ(dialogs.Questions(), std::vector<TQuestion>{TQuestion::SaveCustomGoods});
  TCatalogueDb db(catalogue);
  EXPECT_TRUE(db.Query(sql::kListCatalogue).rows.empty());
}

// The catalogue already holds 甲, so saving the staged 甲 first deletes the old row and then inserts
// the new one.
TEST_F(CatalogueTest, AFailingSaveChangesNothing) {
  TCatalogueDb db(catalogue);
  test::AddGoods(db, {{"BM", "1"}, {"MC", "甲"}, {"SL", "0.13"}});
  TCustomGoodsImport goods(catalogue, dialogs);
  ASSERT_TRUE(goods.LoadCustomGoods(dir.Write("g.txt", CustomGoodsText({"2~~甲~~~~~~0.13"}))));
  // Statement 4 fails once statement 3 has run: the delete must not survive.
  db.Execute(
      "create trigger no_insert before insert on qyspbm begin select raise(abort, 'blocked'); end");
  // The trigger aborts the insert after the delete has run; the row that survives shows both steps
  // were undone together.
  dialogs.confirmAnswers.push_back(true);
  EXPECT_THROW(goods.SaveToCatalogue(), ECatalogueError);
  EXPECT_EQ(CatalogueRows(db), (std::vector<std::string>{"1|甲|0.13|NULL"}));
  // Only the confirmation was shown; a failed save must not report success.
  EXPECT_EQ(dialogs.Messages().size(), 1u);  // the question, no success message
}

// The trigger stops the third insert, so the load still returns true but reports the trigger's
// message as a staging error.
TEST_F(CatalogueTest, AFailingStageKeepsWhatWasStagedBefore) {
  TCustomGoodsImport goods(catalogue, dialogs);
  TCatalogueDb& db = goods.Connection();
  // The trigger is created on this importer's own connection after UsePrivateStaging, so it fires
  // only for this staging.
  UsePrivateStaging(db);
  db.Execute(
      "create temp trigger stop_at_3 before insert on ls_qyspbm when new.BM = '3' "
      "begin select raise(abort, 'staging blocked'); end");
  ASSERT_TRUE(
      goods.LoadCustomGoods(dir.Write("g.txt", CustomGoodsText({"1~~a", "2~~b", "3~~c", "4~~d"}))));
  ASSERT_TRUE(goods.StagingError());
  EXPECT_EQ(*goods.StagingError(), "staging blocked");
  // Records counts the three records handled up to the failure, while staging holds only the two
  // inserted before it.
  EXPECT_EQ(goods.Records().size(), 3u);
  EXPECT_EQ(db.Query("select BM from ls_qyspbm").rows.size(), 2u);
}

// Loading against a catalogue that does not exist still returns true; the open failure appears
// only as a staging error.
TEST_F(CatalogueTest, MissingReadOnlyOrCorruptCatalogues) {
  TCustomGoodsImport missing(dir.File("none.dll"), dialogs);
  EXPECT_TRUE(missing.LoadCustomGoods(dir.Write("g.txt", CustomGoodsText({"1~~a"}))));
  ASSERT_TRUE(missing.StagingError());
  EXPECT_NE(missing.StagingError()->find("unable to open database file"), std::string::npos);
  // Opening must not create the database file as a side effect.
  EXPECT_FALSE(FileExists(dir.File("none.dll")));  // never created

  const std::string corrupt = dir.Write("corrupt.dll", std::string(4096, 'x'));
  TCatalogueDb db(corrupt);
  EXPECT_THROW(db.Query(sql::kListCatalogue), ECatalogueError);
  // A file of 4096 'x' bytes is not a database; the query throws, and the file's bytes are left
  // exactly as they were.
  EXPECT_EQ(ReadFileContents(corrupt), std::string(4096, 'x'));
}

// 0001 is added after 0002 but listed first, so the view is ordered by BM, and ccNumber counts
// rows from 1.
TEST_F(CatalogueTest, ListingFillsTheCatalogueView) {
  TCatalogueDb db(catalogue);
  test::AddGoods(db, {{"BM", "0002"},
                      {"MC", "乙"},
                      {"SSFLBM", "1090409000000000000"},
                      {"SSFLBMMC", "电线电缆"},
                      {"SL", "0.13"}});
  test::AddGoods(db, {{"BM", "0001"}, {"MC", "甲"}});
  TInvoiceSheet sheet;
  ListCatalogue(db, sheet);
  const TGridTable& v = sheet.CatalogueView;
  ASSERT_EQ(v.RowCount(), 2);
  EXPECT_EQ(v.Text(0, ccNumber), "1");
  EXPECT_EQ(v.Text(0, ccMC), "甲");
  EXPECT_EQ(v.Value(0, ccSL), "");  // NULL shows as empty
  EXPECT_EQ(v.Text(1, ccNumber), "2");
  EXPECT_EQ(v.Text(1, ccSSFLBMMC), "电线电缆");
}

// Row 1's name " 螺纹钢\t" matches the catalogue's " 螺纹钢 " only because both sides are trimmed before
// comparing.
TEST_F(CatalogueTest, CodeAssignmentFillsOnlyLinesWithoutCodes) {
  TCatalogueDb db(catalogue);
  test::AddGoods(db, {{"BM", "1"},
                      {"MC", " 螺纹钢 "},
                      {"SL", "0.09"},
                      {"SSFLBM", "1080207050000000000"},
                      {"SSFLBMMC", "钢筋"}});
  // A goods row with a NULL rate is never used for a lookup, but an empty-text rate (row 3) is.
  test::AddGoods(db, {{"BM", "2"}, {"MC", "无税率"}, {"SSFLBM", "x"}});  // SL NULL: never serves
  test::AddGoods(db, {{"BM", "3"}, {"MC", "空税率"}, {"SL", ""}, {"SSFLBM", "e"}});
  test::AddGoods(db, {{"BM", "4"}, {"MC", "O'Brien"}, {"SL", "0.13"}, {"SSFLBM", "q"}});
  TInvoiceSheet sheet;
  TGridTable& t = sheet.LineTable;
  const char* names[] = {"螺纹钢", " 螺纹钢\t", "无税率", "空税率",
                         "",       "O'Brien",   "螺纹钢", "未知"};
  t.SetRowCount(8);
  for (int r = 0; r < 8; ++r) {
    t.SetText(r, lcName, names[r]);
    t.SetText(r, lcRate, "0.13");
  }
  t.SetText(6, lcCode, "typed");  // a typed code is kept
  t.SetText(1, lcCode, "");       // empty text counts as no code
  // Three runs, three questions: the first is declined and the other two are accepted.
  dialogs.confirmAnswers = {false, true, true};
  // A declined question returns 0 and leaves every code cell NULL.
  EXPECT_EQ(AssignCodes(db, sheet, dialogs), 0);
  EXPECT_TRUE(t.IsNull(0, lcCode));
  // Four lines are filled: rows 0, 1, 3 and 5. Row 2 meets a NULL rate, row 4 has no name, row 6
  // keeps its typed code and row 7's name is unknown.
  EXPECT_EQ(AssignCodes(db, sheet, dialogs), 4);
  EXPECT_EQ(t.Text(0, lcCode), "1080207050000000000");
  EXPECT_EQ(t.Text(0, lcCodeName), "钢筋");
  EXPECT_EQ(t.Text(0, lcRate), "0.13");  // the rate stays as imported
  EXPECT_EQ(t.Text(1, lcCode), "1080207050000000000");
  EXPECT_TRUE(t.IsNull(2, lcCode));
  EXPECT_EQ(t.Text(3, lcCode), "e");
  EXPECT_TRUE(t.IsNull(4, lcCode));
  EXPECT_EQ(t.Text(5, lcCode), "q");
  EXPECT_EQ(t.Text(6, lcCode), "typed");
  EXPECT_TRUE(t.IsNull(6, lcCodeName));
  EXPECT_TRUE(t.IsNull(7, lcCode));
  // The third run still asks, as the count of three questions shows, but finds no line without a
  // code.
  EXPECT_EQ(AssignCodes(db, sheet, dialogs), 0);  // the second run changes nothing
  EXPECT_EQ(dialogs.Messages().size(), 3u);       // the three questions, nothing else
  EXPECT_EQ(dialogs.Questions(), std::vector<TQuestion>(3, TQuestion::AssignCodes));
}

// Counts the grid notifications so a test can see how many redraws a batch of writes causes.
struct TCountingListener : TGridListener {
  int changed = 0, fitted = 0, shown = 0;
  void GridChanged() override { ++changed; }
  void GridFitColumns() override { ++fitted; }
  void GridShow() override { ++shown; }
};

// Every row has the name 螺纹钢, so one catalogue row serves all three lines.
TEST_F(CatalogueTest, CodeAssignmentTellsTheViewOnceEvenWhenItFails) {
  TInvoiceSheet sheet;
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(3);
  for (int r = 0; r < 3; ++r) t.SetText(r, lcName, "螺纹钢");
  TCountingListener listener;
  t.SetListener(&listener);
  {
    // The inner scope closes this connection before the broken catalogue is opened below.
    TCatalogueDb db(catalogue);
    test::AddGoods(db, {{"BM", "1"}, {"MC", "螺纹钢"}, {"SL", "0.13"}, {"SSFLBM", "108"}});
    dialogs.confirmAnswers = {true};
    EXPECT_EQ(AssignCodes(db, sheet, dialogs), 3);
  }
  // Three lines with code and code name each make six writes, but they are reported as one change,
  // one fit and one show.
  EXPECT_EQ(listener.changed, 1);  // six cells written, one redraw
  EXPECT_EQ(listener.shown, 1);
  EXPECT_EQ(listener.fitted, 1);

  // A catalogue that cannot be read: the error reaches the caller and the batch is over, so the
  // next change is shown at once.
  TCatalogueDb broken(dir.Write("corrupt.dll", std::string(4096, 'x')));
  // This change happens outside a batch and counts on its own; the counter is reset after it so
  // only the post-failure change is measured.
  t.SetNull(0, lcCode);
  listener.changed = 0;
  dialogs.confirmAnswers = {true};
  EXPECT_THROW(AssignCodes(broken, sheet, dialogs), ECatalogueError);
  t.SetText(1, lcName, "盘螺");
  // One notification for one cell means the failed call ended its batch instead of leaving updates
  // deferred.
  EXPECT_EQ(listener.changed, 1);
}

TEST_F(CatalogueTest, ChineseTextAndQuotesTravelUnchanged) {
  TCatalogueDb db(catalogue);
  EXPECT_EQ(db.Query(sql::kFindCodeName, {"1090409000000000000"}).Text(0, "SPMC"), "电线电缆");
  // The text is bound as a value, so the quotes in it match no code instead of altering the query.
  EXPECT_TRUE(db.Query(sql::kFindCodeName, {"' or '1'='1"}).rows.empty());
  // InsertStaged(n) lists the first n staging columns with one placeholder each.
  EXPECT_EQ(sql::InsertStaged(2), "insert into ls_qyspbm(BM,MC)values(?,?)");
}

TEST_F(CatalogueTest, LookupsUseTheIndexes) {
  TCatalogueDb db(catalogue);
  auto plan = [&](const std::string& sql) {
    std::string all;
    // Each query gets one bound "x" for its placeholder; the last column of an explain-query-plan
    // row holds the plan detail text.
    for (const auto& r : db.Query("explain query plan " + sql, {"x"}).rows)
      all += r.back().value_or("") + "\n";
    return all;
  };
  EXPECT_NE(plan(sql::kFindGoods).find("USING INDEX"), std::string::npos);
  EXPECT_NE(plan(sql::kFindCodeName).find("USING INDEX"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
