// vantrel-cli refuses to write over its own input: an invoice file over the sales list or the
// catalogue, a catalogue that is the goods file. Only files that exist can collide, but every
// spelling of them counts: another path, a symbolic link, a hard link.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunProgram.h"

namespace vantrel {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::TTempDir;

TEST(SameFile, TheInvoiceFileNeverReplacesTheWorkbookOrTheCatalogue) {
  TTempDir dir;
  const std::string list = dir.File("l.xlsx");
  std::filesystem::copy_file(
      std::string(VANTREL_FIXTURES) + "/../../examples/sales-list-example.xlsx", list);
  const std::string catalogue = dir.File("data.dll");
  std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", catalogue);
  std::filesystem::create_directories(dir.File("sub"));
  std::filesystem::create_symlink(list, dir.File("link.xlsx"));
  std::filesystem::create_hard_link(list, dir.File("hard.xlsx"));
  std::filesystem::create_symlink(catalogue, dir.File("db-link"));
  const std::string listBytes = ReadBytes(list), catalogueBytes = ReadBytes(catalogue);

  struct TCase {
    std::string out;
    const char* what;  // the end of the message before the path
  };
  const TCase cases[] = {
      {list, "the sales-list workbook"},
      {dir.File("sub/../l.xlsx"), "the sales-list workbook"},
      {dir.File("link.xlsx"), "the sales-list workbook"},
      {dir.File("hard.xlsx"), "the sales-list workbook"},
      {catalogue, "the catalogue"},
      {dir.File("db-link"), "the catalogue"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli({"invoice", list, "-o", c.out, "--catalogue", catalogue});
    EXPECT_EQ(r.exitCode, 2) << c.out << "\n" << r.out;
    EXPECT_EQ(r.err, "vantrel-cli invoice: the output file is " + std::string(c.what) +
                         " itself: " + c.out + "\n");
    EXPECT_EQ(r.out, "");  // refused before the import asked anything
  }
  EXPECT_EQ(ReadBytes(list), listBytes);
  EXPECT_EQ(ReadBytes(catalogue), catalogueBytes);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xlsx")));

  // A new file, or one that is merely the workbook's namesake elsewhere, is written.
  std::filesystem::copy_file(list, dir.File("sub/l.xlsx"));
  for (const std::string& out : {dir.File("new.xml"), dir.File("sub/l.xlsx")}) {
    const auto r = RunCli({"invoice", list, "-o", out, "--catalogue", catalogue});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadBytes(out).rfind("<?xml", 0), 0u);
  }
}

TEST(SameFile, TheGoodsFileIsNotTheCatalogue) {
  TTempDir dir;
  const std::string catalogue = dir.File("data.dll");
  std::filesystem::copy_file(std::string(VANTREL_BIN_DIR) + "/data.dll", catalogue);
  std::filesystem::create_symlink(catalogue, dir.File("goods.txt"));
  const std::string before = ReadBytes(catalogue);
  const auto r = RunCli({"goods", dir.File("goods.txt"), "--catalogue", catalogue});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "vantrel-cli goods: the goods file is the catalogue itself: " +
                       dir.File("goods.txt") + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(catalogue), before);
}

}  // namespace
}  // namespace vantrel
