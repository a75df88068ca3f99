// Differential test against the corpus of real .xls files: every file with an expected dump must
// read to exactly that dump, and the files that must fail fail with their message.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "workbook/XLSError.h"
#include "workbook/XLSReader.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(VANTREL_SHARED) / "corpus";

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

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
    out += "sheet\t" + std::to_string(i) + "\t" + Escape(s.Name()) + "\n";
    for (int r = 0; r <= s.LastRow(); ++r)
      for (int c = 0; c <= s.LastCol(); ++c) {
        const std::string text = s.AsString(c, r);
        if (!text.empty()) out += ColName(c) + std::to_string(r + 1) + "\t" + Escape(text) + "\n";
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

// Files whose reading differs from the expected dump on purpose, with the reason.
const std::map<std::string, std::string>& KnownDifferences() {
  static const std::map<std::string, std::string> known = {
      {"poi-64130.xls",
       "a Microsoft Graph data sheet: its one substream has the BOF type 0x8000 and its sheet "
       "entry "
       "says chart, so the file holds no worksheet"},
      {"poi-testArraysAndTables.xls",
       "C27 and C41 are string-result formulas whose STRING record comes after a TABLE record, "
       "not directly after the formula: they get no cell"},
      {"calamine-gh548_incorrect_sst_unique_count.xls",
       "eight numbers within 1E-8 of four decimals (50.3999999999996) are kept by the cell store "
       "in ten-thousandths and read back as 50.4"},
  };
  return known;
}

// Files that must fail without a password, with a part of the message.
const std::map<std::string, std::string>& ExpectedFailures() {
  static const std::map<std::string, std::string> failures = {
      // RC4 with a password of the user's: the default password does not fit.
      {"poi-password.xls", "E1003: File is encrypted, password missing."},
      {"sheetjs-password_2002_40_972000.xls", "E1003"},
      {"parseexcel-encrypted.xls", "E1003"},
      {"parseexcel-pers-encrypted-def-pass-QwErTyUiOp.xls", "E1003"},
      {"phpss-pwtest2.xls", "E1003"},
      // CryptoAPI encryption is not the RC4 encryption header: no password fits.
      {"edr-Test_git_issue_242_std_rc4_pwd_password.xls", "E1003"},
      {"edr-Test_git_issue_477_crypto_keylength40.xls", "E1003"},
      {"parseexcel-pers-encrypted-RC4-pass-11.xls", "E1003"},
      {"phpss-pwtest3.xls", "E1003"},
      {"poi-35897-type4.xls", "E1003"},
      {"sheetjs-password_2002_40_basecrypto.xls", "E1003"},
      // XOR obfuscation.
      {"edr-Test_git_issue_242_xor_pwd_password.xls", "E1002: Unknown type of encryption"},
      {"poi-xor-encryption-abc.xls", "E1002"},
      {"sheetjs-biff5-password_2002_40_xor.xls", "E1002"},
      {"sheetjs-password_2002_40_xor.xls", "E1002"},
      // Excel 4 macro sheets.
      {"sheetjs-BlankSheetTypes.xls", "Invalid sheet type in file"},
      {"poi-60405.xls", "Invalid sheet type in file"},
      // Broken files.
      {"calamine-too_small.xls", "The file is not an Excel workbook"},
      {"edr-TestFail_Binary.xls", "Bad record in file"},
      {"edr-Test_Issue_12556_corrupt.xls", "The compound file is damaged"},
      {"edr-Test_git_issue_382_oom.xls", "The compound file is damaged"},
      {"libxls-xls2csv_ole_ole2_fread_327.xls", "The compound file is damaged"},
      {"libxls-xls2csv_ole_read_MSAT_772.xls", "The compound file is damaged"},
      {"phpss-oleloop.xls", "The compound file is damaged: the directory chain loops"},
  };
  return failures;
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

TEST(BiffCorpusTest, EveryFileReadsAsExpected) {
  if (!fs::exists(kCorpus / "xls")) GTEST_SKIP() << "no corpus";
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus / "xls")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    TXLSReader reader;
    const std::string error = ReadWith(reader, entry.path());
    const fs::path expected = kCorpus / "expected" / (name + ".tsv");
    if (getenv("VANTREL_CORPUS_VERBOSE"))
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.empty() ? "ok" : error.c_str());
    if (auto f = ExpectedFailures().find(name); f != ExpectedFailures().end()) {
      EXPECT_NE(error.find(f->second), std::string::npos) << error;
      continue;
    }
    if (!fs::exists(expected)) continue;
    if (KnownDifferences().count(name)) continue;
    ++compared;
    EXPECT_EQ(error, "");
    if (!error.empty()) continue;
    EXPECT_EQ(reader.Version(), xvExcel97);
    const std::string got = Dump(reader), want = ReadText(expected);
    if (got != want && getenv("VANTREL_CORPUS_DIFF")) {
      const fs::path dir = getenv("VANTREL_CORPUS_DIFF");
      std::ofstream(dir / (name + ".got")) << got;
    }
    EXPECT_TRUE(got == want) << "dump differs";
  }
  EXPECT_GT(compared, 50);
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
