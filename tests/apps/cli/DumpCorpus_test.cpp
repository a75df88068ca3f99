// Differential test of `vantrel-cli dump --all` against the corpus of real workbooks in
// ../shared/corpus: every file with an expected dump must give its sheet names and cell texts,
// except the files that fixtures/corpus/expectations.tsv lists with the reason.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VANTREL_CORPUS;

struct TExpectation {
  std::string kind;  // "", "fails", "differs", "pending"
  std::string detail;
};

TExpectation ExpectationFor(const std::string& file) {
  std::ifstream in(std::string(VANTREL_FIXTURES) + "/corpus/expectations.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string pattern, kind, detail;
    std::getline(fields, pattern, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, detail);
    // "\r" in a message stands for the CR that ends the record prefix of .xls read errors.
    for (size_t at; (at = detail.find("\\r")) != std::string::npos;) detail.replace(at, 2, "\r");
    if (fnmatch(pattern.c_str(), file.c_str(), 0) == 0) return {kind, detail};
  }
  return {};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sheet lines keep only the name: the peers number worksheets without chart sheets, and their
// lines have no LASTROW/LASTCOL.
std::string Normalised(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("sheet\t", 0) == 0) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      std::string field;
      while (std::getline(fields, field, '\t')) f.push_back(field);
      line = "sheet\t" + (f.size() > 2 ? f[2] : std::string());
    }
    out += line;
    out += '\n';
  }
  return out;
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"xlsx", "xls"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kCorpus / dir, ec))
      files.push_back(std::string(dir) + "/" + e.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class DumpCorpus : public testing::TestWithParam<std::string> {};

TEST_P(DumpCorpus, MatchesExpectedDump) {
  const fs::path file = kCorpus / GetParam();
  const std::string name = file.filename().string();
  const TExpectation expectation = ExpectationFor(name);
  if (expectation.kind == "pending") {
    GTEST_SKIP() << name << ": " << expectation.detail;
  }

  const auto r = test::RunCli({"dump", "--all", file.string()});
  ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << name << " ended with " << r.exitCode << "\n"
                                                  << r.err;
  if (expectation.kind == "fails") {
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(r.err, expectation.detail + "\n") << name;
    return;
  }
  const fs::path expected = kCorpus / "expected" / (name + ".tsv");
  if (!fs::exists(expected)) {
    if (r.exitCode != 0) {
      EXPECT_FALSE(r.err.empty()) << name << " failed without a message";
    }
    return;
  }
  ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
  if (expectation.kind == "differs") return;
  EXPECT_EQ(Normalised(r.out), Normalised(ReadFile(expected))) << name;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string n;
  for (const char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, DumpCorpus, testing::ValuesIn(CorpusFiles()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DumpCorpus);

TEST(DumpCorpusPresent, CorpusFolder) {
  if (!fs::exists(kCorpus))
    GTEST_SKIP() << "no corpus at " << kCorpus << ": differential test skipped";
  EXPECT_FALSE(CorpusFiles().empty());
}

}  // namespace
}  // namespace vantrel
