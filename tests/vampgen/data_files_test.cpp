// The four data files the build writes into the run directory, checked line by line: every pair
// a real fang pair, the order, the counts and the exact layout the explorers read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vampgen/search/fang_search.hpp"

namespace vampires::vampgen {
namespace {

std::string ReadRunFile(const char* name) {
  const std::filesystem::path path = std::filesystem::path(VAMPIRES_RUN_DIR) / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path << " is missing";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find(end, from);
    EXPECT_NE(at, std::string::npos) << "last line without its line end";
    if (at == std::string::npos) break;
    lines.push_back(text.substr(from, at - from));
    from = at + end.size();
  }
  return lines;
}

// "a b" lines: two numbers, one blank, a < b.
std::vector<FangPair> ParsePairs(const std::string& text, int digits) {
  std::vector<FangPair> pairs;
  for (const std::string& line : Lines(text, "\n")) {
    unsigned long long a = 0, b = 0;
    int used = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "%llu %llu%n", &a, &b, &used), 2) << line;
    EXPECT_EQ(static_cast<std::size_t>(used), line.size()) << line;
    EXPECT_EQ(line, std::to_string(a) + " " + std::to_string(b));
    pairs.push_back({a * b, a, b});
  }
  for (const FangPair& p : pairs) {
    EXPECT_LT(p.first, p.second);
    EXPECT_FALSE(p.first % 10 == 0 && p.second % 10 == 0) << p.first << " " << p.second;
    EXPECT_EQ(std::to_string(p.product).size(), static_cast<std::size_t>(digits));
    EXPECT_EQ(std::to_string(p.first).size(), static_cast<std::size_t>(digits / 2));
    EXPECT_TRUE(IsDigitRearrangement(p.first, p.second, p.product)) << p.first << " " << p.second;
  }
  return pairs;
}

bool Ascending(const std::vector<FangPair>& pairs, bool oneEachNumber) {
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    const FangPair& x = pairs[i - 1];
    const FangPair& y = pairs[i];
    if (x.product > y.product || (x.product == y.product && (oneEachNumber || x.first >= y.first)))
      return false;
  }
  return true;
}

// The search's pairs with a < b, to compare the files against.
std::vector<FangPair> SearchPairs(int digits) {
  SearchOptions options;
  options.digits = digits;
  options.threads = 2;
  std::vector<FangPair> pairs = FindFangPairs(options, FastestKernel());
  std::erase_if(pairs, [](const FangPair& p) { return p.first == p.second; });
  return pairs;
}

TEST(DataFiles, SixDigitFileHoldsOnePairForEachNumber) {
  const std::vector<FangPair> pairs = ParsePairs(ReadRunFile("vamp6gph.dat"), 6);
  ASSERT_EQ(pairs.size(), 148u);
  EXPECT_TRUE(Ascending(pairs, true));
  EXPECT_EQ(pairs.front(), (FangPair{102510, 201, 510}));
  // 125460 has two pairs; the first by the order stands for it.
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), FangPair{125460, 204, 615}), pairs.end());
}

TEST(DataFiles, EightAndTenDigitFilesHoldEveryPair) {
  const std::vector<FangPair> eight = ParsePairs(ReadRunFile("vamp8gph.dat"), 8);
  EXPECT_EQ(eight.size(), 3243u);
  EXPECT_TRUE(Ascending(eight, false));
  EXPECT_EQ(eight, SearchPairs(8));

  const std::vector<FangPair> ten = ParsePairs(ReadRunFile("vamp10gh.txt"), 10);
  EXPECT_EQ(ten.size(), 108625u);
  EXPECT_TRUE(Ascending(ten, false));
  EXPECT_EQ(ten, SearchPairs(10));  // the square 72576 x 72576 left out
}

TEST(DataFiles, ListingHoldsTheFirstTenDigitPairs) {
  const std::string text = ReadRunFile("vab10000.txt");
  const std::vector<std::string> lines = Lines(text, "\r\n");
  ASSERT_EQ(lines.size(), 1771u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  const std::vector<FangPair> ten = SearchPairs(10);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_EQ(lines[i].size(), 26u) << lines[i];
    EXPECT_EQ(lines[i], std::to_string(ten[i].product) + " = " + std::to_string(ten[i].first) +
                            " x " + std::to_string(ten[i].second));
  }
  EXPECT_EQ(lines.front(), "1000174288 = 14288 x 70001");
  EXPECT_EQ(text.size(), 1771u * 28);
}

}  // namespace
}  // namespace vampires::vampgen
