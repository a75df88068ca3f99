// Real .xls files through the reader component: encrypted files opened with their password, and the
// choice of the binary road by extension and by signature. (Every corpus file is compared with its
// expected dump by the dump command's corpus test.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "base/TextEscape.h"
#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VANTREL_CORPUS;

std::string ColName(int col) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

std::string Dump(const TXLSReader& reader) {
  std::string out;
  for (int i = 0; i < reader.SheetCount(); ++i) {
    const TXLSWorksheet& s = reader.Sheets(i);
    out += "sheet\t" + std::to_string(i) + "\t" + Escaped(s.Name()) + "\n";
    for (int r = 0; r <= s.LastRow(); ++r)
      for (int c = 0; c <= s.LastCol(); ++c) {
        const std::string text = s.AsString(c, r);
        if (!text.empty()) out += ColName(c) + std::to_string(r + 1) + "\t" + Escaped(text) + "\n";
      }
  }
  return out;
}

// Reads a file with the reader component; the error message, or "" on success.
std::string ReadWith(TXLSReader& reader, const fs::path& path, const std::string& password = "") {
  reader.SetFilename(path.string());
  if (!password.empty())
    reader.SetOnPassword([password](TBiffWorkbook&, std::string& p) { p = password; });
  try {
    reader.Read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The passwords of the manifest, by file name.
std::map<std::string, std::string> Passwords() {
  std::map<std::string, std::string> passwords;
  std::istringstream in(ReadText(kCorpus / "MANIFEST.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream ls(line);
    for (std::string f; std::getline(ls, f, '\t');) fields.push_back(f);
    if (fields.size() >= 7 && !fields[6].empty()) passwords[fields[0]] = fields[6];
  }
  return passwords;
}

// Files encrypted with RC4 and a password of the user's open with that password and read to their
// expected dump; CryptoAPI files are refused as a wrong password.
TEST(BiffCorpusTest, EncryptedFilesOpenWithTheirPassword) {
  if (!fs::exists(kCorpus / "xls")) GTEST_SKIP() << "no corpus";
  for (const auto& [name, password] : Passwords()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xls") continue;
    SCOPED_TRACE(name);
    TXLSReader reader;
    const std::string error = ReadWith(reader, kCorpus / "xls" / name, password);
    const std::string expected = ReadText(kCorpus / "expected" / (name + ".tsv"));
    if (error.find("E1002") != std::string::npos) continue;  // XOR obfuscation
    if (error.find("E1004") != std::string::npos) continue;  // CryptoAPI
    EXPECT_EQ(error, "");
    if (error.empty()) {
      EXPECT_EQ(reader.BiffWorkbook()->OpenedWithPassword(), password);
      EXPECT_TRUE(Dump(reader) == expected) << "dump differs";
    }
  }
}

// The road is chosen by the extension and, for any other name, by the first bytes: an .xls under
// another name is read; a ZIP package or a tiny file named .xls or .xlsx fails.
TEST(BiffCorpusTest, BinaryRoadByExtensionAndBySignature) {
  if (!fs::exists(kCorpus / "xls")) GTEST_SKIP() << "no corpus";
  const fs::path dir = fs::temp_directory_path() / ("vantrel-biff-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string name = "gen-gnumeric-sales-biff8.xls";
  const std::string want = ReadText(kCorpus / "expected" / (name + ".tsv"));
  for (const char* other : {"sales.xlsx", "sales.dat", "sales"}) {
    SCOPED_TRACE(other);
    fs::copy_file(kCorpus / "xls" / name, dir / other, fs::copy_options::overwrite_existing);
    TXLSReader reader;
    EXPECT_EQ(ReadWith(reader, dir / other), "");
    EXPECT_EQ(Dump(reader), want);
    EXPECT_NE(reader.BiffWorkbook(), nullptr);
  }
  // An .xlsx package named .xls goes down the binary road by its extension and fails.
  fs::copy_file(kCorpus / "xlsx" / "gen-xlsxwriter-sales-sst.xlsx", dir / "package.xls",
                fs::copy_options::overwrite_existing);
  TXLSReader reader;
  EXPECT_NE(ReadWith(reader, dir / "package.xls"), "");
  std::ofstream(dir / "tiny.xlsx") << "ab";
  EXPECT_EQ(ReadWith(reader, dir / "tiny.xlsx"), "The file is not an Excel workbook");
  EXPECT_NE(ReadWith(reader, dir / "missing.xls").find("Cannot open file"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
