/*
 * Runs vantrel-cli goods, which loads a GBK text file of custom goods with fields split by "~~"
 * into a copy of the catalogue, and vantrel-cli catalogue, which lists the catalogue. Messages and
 * questions go to stdout with a bracketed tag, and questions are answered Yes unless --strict
 * stops the run. Refused files and broken catalogues exit 1; usage errors exit 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/TextCodec.h"
#include "support/RunProgram.h"

namespace vantrel {
namespace {

using test::RunCli;
using test::TTempDir;

// A private copy of the shipped catalogue.
std::string CopyCatalogue(const TTempDir& dir) {
  const std::string path = dir.File("data.dll");
  std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", path);
  return path;
}

TEST(GoodsCommand, LoadsTheSampleAndListsTheCatalogue) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  const std::string sample = std::string(VANTREL_FIXTURES) + "/catalogue/custom-goods-sample.txt";
  auto r = RunCli({"goods", sample, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "[confirm] 将表中的这些商品名单保存到自定义商品库？\n[plain] 保存成功!\n");
  r = RunCli({"catalogue", "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // One line per goods, six columns, the row number first.
  EXPECT_NE(r.out.find("1\t0001\t螺纹钢\t1080207050000000000\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t电缆~~铜芯\t"), std::string::npos) << r.out;
  // Saving again without replacement adds nothing.
  const std::string before = r.out;
  EXPECT_EQ(RunCli({"goods", sample, "--keep-existing", "--catalogue", catalogue}).exitCode, 0);
  EXPECT_EQ(RunCli({"catalogue", "--catalogue", catalogue}).out, before);
}

TEST(GoodsCommand, RejectedFilesAndBrokenCatalogues) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  // Unlike the accepted file below, this one lacks the {商品编码}"~~" first line and the two lines
  // after it, and it is refused with a plain message.
  const std::string bad = dir.Write("bad.txt", Utf8ToGbk("编码~~名称\r\n1~~甲\r\n").bytes);
  auto r = RunCli({"goods", bad, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "[plain] 文件格式不正确，请检查是否是开票软件中导出的自定义商品文件！\n");

  const std::string good =
      dir.Write("good.txt", Utf8ToGbk("{商品编码}\"~~\"\r\na\r\nb\r\n1~~甲\r\n").bytes);
  // The goods file is acceptable, so the failure comes from the catalogue path, which does not
  // exist.
  r = RunCli({"goods", good, "--catalogue", dir.File("missing.dll")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind("[error] unable to open database file", 0), 0u) << r.out;

  r = RunCli({"goods", dir.File("nofile.txt"), "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("[error] Cannot open file"), std::string::npos) << r.out;

  // 2048 bytes of 'z' make a file that exists but cannot be opened as a catalogue.
  r = RunCli({"catalogue", "--catalogue", dir.Write("corrupt.dll", std::string(2048, 'z'))});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "[error] file is not a database\n");

  EXPECT_EQ(RunCli({"goods"}).exitCode, 2);
  EXPECT_EQ(RunCli({"catalogue", "--bogus"}).exitCode, 2);
}

// A file cut inside its last record: the shortened code is printed as a question, answered Yes,
// unless --strict stops the run before anything is saved. A record without a name is skipped.
TEST(GoodsCommand, DoubtfulCodesAreShownAndStrictStops) {
  TTempDir dir;
  const std::string catalogue = CopyCatalogue(dir);
  const std::string cut = dir.Write(
      "cut.txt",
      Utf8ToGbk(
          "{商品编码}\"~~\"\r\n// 格式\r\n// 说明\r\n"
          "0001~~螺纹钢~~LWG~~~~0.13~~HRB400~~吨~~4200~~N~~N~~N~~1080207050000000000~~N~~钢筋\r\n"
          "0009~~\r\n"
          "0002~~电缆~~DL~~~~0.13~~YJV~~米~~18.5~~Y~~N~~N~~10802070")
          .bytes);
  const std::string warnings =
      "[warning] 自定义商品文件第5行共1条商品没有【商品名称】，已跳过，未导入。\n"
      "[confirm] 以下商品的【税收分类编码】不是19位数字，或不在税收分类编码表中：\\r\\n"
      "第6行“电缆”：10802070\\r\\n\\r\\n是否继续导入？\n";

  auto r = RunCli({"goods", cut, "--strict", "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, warnings);
  EXPECT_EQ(RunCli({"catalogue", "--catalogue", catalogue}).out, "");

  r = RunCli({"goods", cut, "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            warnings + "[confirm] 将表中的这些商品名单保存到自定义商品库？\n[plain] 保存成功!\n");
  r = RunCli({"catalogue", "--catalogue", catalogue});
  // Answered Yes, the shortened code is stored as it stands.
  EXPECT_NE(r.out.find("\t电缆\t10802070\t"), std::string::npos) << r.out;
  // The usage text that goods prints on stderr names --strict.
  EXPECT_NE(RunCli({"goods"}).err.find("[--strict]"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
