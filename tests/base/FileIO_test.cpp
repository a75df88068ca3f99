#include "base/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>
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

// The names in a folder, symbolic links included.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// While the file is written no other name appears beside it, and a writer that fails midway (by
// throwing or by declining) leaves the folder and the earlier file exactly as they were.
TEST(FileIO, AWriteInProgressOrFailedLeavesNoOtherFile) {
  test::TTempDir dir;
  const std::string path = dir.Write("invoice.xml", "old content");
  const std::set<std::string> before = Names(dir.Path());
  const std::string block(64 * 1024, 'x');
  std::set<std::string> during;
  EXPECT_THROW(WriteFileAtomically(path,
                                   [&](TFileSink& sink) -> bool {
                                     for (int i = 0; i < 16; ++i) sink.Write(block);
                                     during = Names(dir.Path());
                                     throw std::runtime_error("line 90000 failed");
                                   }),
               std::runtime_error);
  EXPECT_EQ(during, before);
  EXPECT_EQ(Names(dir.Path()), before);
  EXPECT_EQ(test::ReadBytes(path), "old content");

  EXPECT_FALSE(WriteFileAtomically(path, [&](TFileSink& sink) {
    sink.Write(block);
    return false;
  }));
  EXPECT_EQ(Names(dir.Path()), before);
  EXPECT_EQ(test::ReadBytes(path), "old content");

  ASSERT_TRUE(WriteFileAtomically(path, [&](TFileSink& sink) {
    for (int i = 0; i < 16; ++i) sink.Write(block);
    sink.Write("end");
    return true;
  }));
  EXPECT_EQ(Names(dir.Path()), before);
  EXPECT_EQ(test::ReadBytes(path).size(), 16 * block.size() + 3);
}

// Names up to the system's limit of 255 bytes are written, Chinese ones included (85 characters
// of three bytes each).
TEST(FileIO, NamesUpToTheLongestTheSystemAllowsAreWritten) {
  test::TTempDir dir;
  std::string chinese;
  for (int i = 0; i < 85; ++i) chinese += "发";
  for (const std::string& name : {std::string(244, 'a') + ".xml", std::string(246, 'b') + ".xml",
                                  std::string(251, 'c') + ".xml", chinese}) {
    const std::string path = dir.File(name);
    WriteFileAtomically(path, "bytes of " + std::to_string(name.size()));
    EXPECT_EQ(test::ReadBytes(path), "bytes of " + std::to_string(name.size())) << name.size();
  }
  EXPECT_EQ(Names(dir.Path()).size(), 4u);
}

// A symbolic link stays a link and the file it names gets the bytes (created when it does not
// exist yet); the new file is put in place in the target's folder. A loop of links is an error.
TEST(FileIO, WritingThroughASymbolicLinkWritesItsTarget) {
  test::TTempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string target = dir.Write("real/invoice.xml", "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("real/invoice.xml", dir.File("link.xml"));
  std::filesystem::create_symlink(dir.File("link.xml"), dir.File("chain.xml"));
  std::filesystem::create_symlink("real/later.xml", dir.File("dangling.xml"));

  WriteFileAtomically(dir.File("link.xml"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xml")));
  EXPECT_EQ(test::ReadBytes(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the target keeps its permissions

  WriteFileAtomically(dir.File("chain.xml"), "newer");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("chain.xml")));
  EXPECT_EQ(test::ReadBytes(target), "newer");

  WriteFileAtomically(dir.File("dangling.xml"), "created");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.xml")));
  EXPECT_EQ(test::ReadBytes(dir.File("real/later.xml")), "created");

  EXPECT_EQ(Names(dir.Path()),
            (std::set<std::string>{"real", "link.xml", "chain.xml", "dangling.xml"}));
  EXPECT_EQ(Names(dir.File("real")), (std::set<std::string>{"invoice.xml", "later.xml"}));

  std::filesystem::create_symlink("loop-b.xml", dir.File("loop-a.xml"));
  std::filesystem::create_symlink("loop-a.xml", dir.File("loop-b.xml"));
  try {
    WriteFileAtomically(dir.File("loop-a.xml"), "x");
    ADD_FAILURE() << "a loop of links was written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.SystemError(), ELOOP);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("loop-a.xml")));
}

}  // namespace
}  // namespace vantrel
