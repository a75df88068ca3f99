// Limits of the custom-goods parser, measured in an optimised build without sanitizers: a file
// made to be slow parses at once. Each test prints what it measured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/CustomGoodsFile.h"

namespace vantrel {
namespace {

// A separator of 200,000 characters that a record of 2,000,000 characters matches up to its last
// character almost everywhere. Finding the separator costs the lengths added, not multiplied.
TEST(CustomGoodsFileLimits, LongSeparatorAgainstLongRecordParsesAtOnce) {
  const std::string separator = std::string(199999, 'a') + "b";
  const std::string record = std::string(2000000, 'a') + "b";
  const std::string text = "{商品编码}\"" + separator + "\"\nx\ny\n" + record + "\n";
  const auto start = std::chrono::steady_clock::now();
  const auto file = ParseCustomGoods(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(file);
  ASSERT_EQ(file->records.size(), 1u);
  EXPECT_EQ(file->records[0], (std::vector<std::string>{std::string(2000000 - 199999, 'a'), ""}));
  std::printf("2 MB record against a 200 KB separator: %.3f s\n", took.count());
  EXPECT_LT(took.count(), 1.0);
}

}  // namespace
}  // namespace vantrel
