// Where the program keeps its files: beside itself in a portable folder, in the user's folders
// when installed.

#include "invoice/ProgramPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace vantrel::test {
namespace {

// The fixture points XDG_CONFIG_HOME and XDG_DATA_HOME into the temporary folder, so
// installed-mode settings and catalogue paths land there, and it unsets both when the test ends.
class ProgramPathsTest : public ::testing::Test {
 protected:
  ProgramPathsTest() {
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
  }
  ~ProgramPathsTest() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
  }
  // Members are built before the constructor body runs, so dir already exists when the constructor
  // asks it for paths.
  TTempDir dir;
};

TEST_F(ProgramPathsTest, PortableFolderKeepsEverythingBesideTheProgram) {
  // A writable folder holding data.dll beside the program file is taken as portable here.
  std::filesystem::create_directories(dir.File("portable"));
  dir.Write("portable/data.dll", "catalogue");
  const TProgramPaths paths = ResolveProgramPaths(dir.File("portable/vantrel"));
  EXPECT_TRUE(paths.portable);
  EXPECT_EQ(paths.programFolder, dir.File("portable/"));
  EXPECT_EQ(paths.resourceFolder, dir.File("portable/"));
  EXPECT_EQ(paths.settingsFile, dir.File("portable/vantrel.ini"));
  EXPECT_EQ(paths.catalogueFile, dir.File("portable/data.dll"));
  // In portable mode the catalogue is used where it lies, so PrepareCatalogue returns the same
  // path.
  EXPECT_EQ(PrepareCatalogue(paths), paths.catalogueFile);
  // A program file with an extension has it replaced.
  EXPECT_EQ(ResolveProgramPaths(dir.File("portable/vantrel.exe")).settingsFile,
            dir.File("portable/vantrel.ini"));
}

TEST_F(ProgramPathsTest, InstalledProgramKeepsTheUsersFilesInTheUsersFolders) {
  std::filesystem::create_directories(dir.File("usr/bin"));
  std::filesystem::create_directories(dir.File("usr/share/vantrel"));
  dir.Write("usr/share/vantrel/data.dll", "shipped catalogue");
  ::chmod(dir.File("usr/share/vantrel/data.dll").c_str(), 0444);
  const TProgramPaths paths = ResolveProgramPaths(dir.File("usr/bin/vantrel"));
  EXPECT_FALSE(paths.portable);
  EXPECT_EQ(paths.resourceFolder, dir.File("usr/share/vantrel/"));
  EXPECT_EQ(paths.settingsFile, dir.File("config/vantrel/vantrel.ini"));
  EXPECT_EQ(paths.catalogueFile, dir.File("data/vantrel/data.dll"));

  // First start: the shipped catalogue is copied, and the copy may be written.
  EXPECT_EQ(PrepareCatalogue(paths), paths.catalogueFile);
  EXPECT_EQ(ReadBytes(paths.catalogueFile), "shipped catalogue");
  EXPECT_EQ(::access(paths.catalogueFile.c_str(), W_OK), 0);
  // Later starts keep the user's catalogue.
  dir.Write("data/vantrel/data.dll", "the user's goods");
  EXPECT_EQ(PrepareCatalogue(paths), paths.catalogueFile);
  EXPECT_EQ(ReadBytes(paths.catalogueFile), "the user's goods");
}

TEST_F(ProgramPathsTest, UnwritableProgramFolderUsesTheUsersFolders) {
  // Root ignores folder permissions, so the locked folder would still look writable and the test
  // could not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every folder";
  std::filesystem::create_directories(dir.File("locked"));
  dir.Write("locked/data.dll", "shipped");
  ::chmod(dir.File("locked").c_str(), 0555);
  const TProgramPaths paths = ResolveProgramPaths(dir.File("locked/vantrel"));
  ::chmod(dir.File("locked").c_str(), 0755);
  EXPECT_FALSE(paths.portable);
  EXPECT_EQ(paths.resourceFolder, dir.File("locked/"));
  EXPECT_EQ(paths.settingsFile, dir.File("config/vantrel/vantrel.ini"));
}

TEST_F(ProgramPathsTest, CatalogueThatCannotBeCopiedFallsBackToTheShippedOne) {
  std::filesystem::create_directories(dir.File("usr/bin"));
  std::filesystem::create_directories(dir.File("usr/share/vantrel"));
  dir.Write("usr/share/vantrel/data.dll", "shipped");
  // A plain file named "data" blocks creating data/vantrel, so the copy fails and the shipped
  // catalogue is returned instead.
  dir.Write("data", "a file where the data folder should be");
  const TProgramPaths paths = ResolveProgramPaths(dir.File("usr/bin/vantrel"));
  EXPECT_EQ(PrepareCatalogue(paths), dir.File("usr/share/vantrel/data.dll"));
}

}  // namespace
}  // namespace vantrel::test
