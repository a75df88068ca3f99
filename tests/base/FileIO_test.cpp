#include "base/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace vantrel {
namespace {

std::string ReadError(const std::string& path) {
  try {
    ReadFileContents(path);
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Kind(), TInOutErrorKind::Open);
    return e.what();
  }
  return "(read)";
}

// Only regular files are read: a FIFO would block the program until some writer came, a folder
// has no content. Both are refused at once with the reason.
TEST(FileIO, OnlyRegularFilesAreRead) {
  test::TTempDir dir;
  const std::string fifo = dir.File("list.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.File("folder.txt");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ReadError(fifo), "Cannot open file \"" + fifo + "\". Not a regular file");
  EXPECT_EQ(ReadError(folder), "Cannot open file \"" + folder + "\". Is a directory");
  EXPECT_EQ(ReadError(dir.File("missing.txt")),
            "Cannot open file \"" + dir.File("missing.txt") + "\". No such file or directory");
  EXPECT_EQ(ReadFileContents(dir.Write("plain.txt", "text")), "text");
}

}  // namespace
}  // namespace vantrel
