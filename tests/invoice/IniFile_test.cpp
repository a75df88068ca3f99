// The settings file format: reading with the profile rules, writing in place.

#include "invoice/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "invoice/InvoiceSheet.h"
#include "invoice/MainSettings.h"
#include "support/TempDir.h"

namespace vantrel::test {
namespace {

// The input starts with a UTF-8 byte order mark, has comment lines and a line without '=', and
// contains a second [Files] section whose Read is ignored.
TEST(IniFileTest, ReadsValuesByTheProfileRules) {
  const TIniFile ini(
      "\xEF\xBB\xBF; comment=1\r\n[files]\r\n  READ = /data/三月.xlsx  \r\nWrite=\"/a b/c.xml\"\r\n"
      "[FPSetup]\r\n;KPXE=9\r\nKPXE=-1\r\nFHR=\r\nbroken "
      "line\r\nSHR='李四'\r\n[Files]\r\nRead=x\r\n");
  // Section and key names match without regard to case, and the value is trimmed of the spaces
  // around it.
  EXPECT_EQ(ini.Value("Files", "Read"), "/data/三月.xlsx");  // first section of the name wins
  EXPECT_EQ(ini.Value("FILES", "write"), "/a b/c.xml");
  EXPECT_EQ(ini.ReadInteger("FPSetup", "KPXE", 2), -1);
  // An empty value exists, so ReadString returns it instead of the default; the default applies
  // only when Value gives nullopt.
  EXPECT_EQ(ini.Value("FPSetup", "FHR"), "");
  EXPECT_EQ(ini.ReadString("FPSetup", "FHR", "default"), "");
  // Surrounding single quotes are removed, just as the double quotes around Write's value are.
  EXPECT_EQ(ini.Value("FPSetup", "SHR"), "李四");
  EXPECT_EQ(ini.Value("FPSetup", "SPBMBBH"), std::nullopt);
  EXPECT_EQ(ini.ReadString("FPSetup", "SPBMBBH", "29.0"), "29.0");
  EXPECT_EQ(ini.Value("Nowhere", "Read"), std::nullopt);
}

// Only whole decimal numbers in int range, with an optional sign, are read; 2147483648 is one past
// INT_MAX, so it gives the default 7, while -2147483648 fits.
TEST(IniFileTest, IntegersOutsideTheirFormGiveTheDefault) {
  const std::pair<const char*, int> cases[] = {{"3", 3},          {"+4", 4},
                                               {"-0", 0},         {"1.5", 7},
                                               {"x", 7},          {"", 7},
                                               {"-", 7},          {"2147483647", 2147483647},
                                               {"2147483648", 7}, {"-2147483648", -2147483647 - 1}};
  for (const auto& [text, value] : cases)
    EXPECT_EQ(TIniFile(std::string("[S]\nK=") + text + "\n").ReadInteger("S", "K", 7), value)
        << text;
}

// The existing key fhr keeps its spelling and the space before '='; only the text after '=' is
// replaced.
TEST(IniFileTest, WritingChangesOnlyWhatIsWritten) {
  TIniFile ini("; kept\r\n[FPSetup]\r\nfhr = old\r\n\r\n[Other]\r\nKey=1\r\n");
  ini.WriteString("FPSetup", "FHR", "张三");
  // A CR LF inside a value becomes two spaces, so the value stays on one line and reads back the
  // same.
  ini.WriteString("FPSetup", "SHR", "line\r\nbreak");
  ini.WriteString("Files", "Read", "/x.xlsx");
  // SHR goes in after the section's last key and before its blank line; the new [Files] section
  // goes at the end after a blank line, and the new lines use the text's CR LF.
  EXPECT_EQ(ini.Text(),
            "; kept\r\n[FPSetup]\r\nfhr =张三\r\nSHR=line  break\r\n\r\n[Other]\r\nKey=1\r\n\r\n"
            "[Files]\r\nRead=/x.xlsx\r\n");
  EXPECT_EQ(TIniFile(ini.Text()).Value("FPSetup", "SHR"), "line  break");
}

TEST(IniFileTest, SaveCreatesTheFolderAndLoadForgivesAMissingFile) {
  TTempDir dir;
  const std::string path = dir.File("config/vantrel/vantrel.ini");
  // Loading a file that does not exist gives an empty text instead of an error.
  EXPECT_EQ(TIniFile::Load(path).Text(), "");
  TIniFile ini;
  ini.WriteInteger("FPSetup", "KPXE", 3);
  ini.Save(path);
  // Save created both missing folders; a text built from scratch uses plain \n line ends.
  EXPECT_EQ(ReadBytes(path), "[FPSetup]\nKPXE=3\n");
}

TEST(MainSettingsTest, FoldersComeFromTheStoredPathsWhileTheyExist) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("lists"));
  const TIniFile ini("[Files]\nRead=" + dir.File("lists/a.xlsx") +
                     "\nWrite=" + dir.File("gone/a.xml") + "\n");
  TInvoiceSheet sheet;
  // The read folder exists, so it is kept with a trailing slash; the write folder "gone" does not,
  // so the desktop argument is used.
  const TStartFolders folders = LoadMainSettings(ini, sheet, "/desk");
  EXPECT_EQ(folders.ReadFolder, dir.File("lists/"));
  EXPECT_EQ(folders.WriteFolder, "/desk");
  // A bare name has no folder: the desktop.
  EXPECT_EQ(LoadMainSettings(TIniFile("[Files]\nRead=a.xlsx\n"), sheet, "/desk").ReadFolder,
            "/desk");
}

}  // namespace
}  // namespace vantrel::test
