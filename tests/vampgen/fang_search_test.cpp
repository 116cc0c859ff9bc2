#include "vampgen/search/fang_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/plain_fang_search.hpp"

namespace vampires::vampgen {
namespace {

SearchOptions Options(int digits, bool withTrailingZeros = false, int threads = 2) {
  SearchOptions options;
  options.digits = digits;
  options.withTrailingZeros = withTrailingZeros;
  options.threads = threads;
  return options;
}

struct KnownCounts {
  int digits;
  std::uint64_t numbers;
  std::uint64_t pairs;
  std::uint64_t candidates;  // pairs, those whose fangs both end in 0 included
};

TEST(FangSearch, CountsUpToTenDigits) {
  const KnownCounts known[] = {
      {4, 7, 7, 7}, {6, 148, 149, 156}, {8, 3228, 3243, 3399}, {10, 108454, 108626, 112025}};
  for (const KnownCounts& k : known) {
    SCOPED_TRACE(k.digits);
    const SearchCounts counts = CountFangPairs(Options(k.digits), FastestKernel());
    EXPECT_EQ(counts.numbers, k.numbers);
    EXPECT_EQ(counts.pairs, k.pairs);
    EXPECT_EQ(CountFangPairs(Options(k.digits, true), FastestKernel()).pairs, k.candidates);
  }
}

TEST(FangSearch, FourDigitPairsInOrder) {
  const std::vector<FangPair> expected = {{1260, 21, 60}, {1395, 15, 93}, {1435, 35, 41},
                                          {1530, 30, 51}, {1827, 21, 87}, {2187, 27, 81},
                                          {6880, 80, 86}};
  EXPECT_EQ(FindFangPairs(Options(4), FastestKernel()), expected);
}

TEST(FangSearch, AgreesWithThePlainMethodOnSixDigits) {
  for (bool zeros : {false, true}) {
    SCOPED_TRACE(zeros);
    EXPECT_EQ(FindFangPairs(Options(6, zeros), FastestKernel()),
              testing::FindFangPairsPlainly(6, zeros));
  }
}

// Pairs whose fangs both end in 0 are the candidate pairs of two digits fewer, times ten each.
TEST(FangSearch, TrailingZeroPairsAreTheCandidatesOfTwoDigitsFewer) {
  for (int digits : {6, 8, 10}) {
    SCOPED_TRACE(digits);
    std::vector<FangPair> shrunk;
    for (const FangPair& p : FindFangPairs(Options(digits, true), FastestKernel())) {
      if (p.first % 10 == 0 && p.second % 10 == 0)
        shrunk.push_back({p.product / 100, p.first / 10, p.second / 10});
    }
    EXPECT_EQ(shrunk, FindFangPairs(Options(digits - 2, true), FastestKernel()));
  }
}

TEST(FangSearch, ThreadCountDoesNotChangeTheResult) {
  const std::vector<FangPair> one = FindFangPairs(Options(10, false, 2), FastestKernel());
  EXPECT_EQ(FindFangPairs(Options(10, false, 5), FastestKernel()), one);
  // Ordered by product, then first fang; the one ten-digit square is there.
  EXPECT_TRUE(std::is_sorted(one.begin(), one.end(), [](const FangPair& x, const FangPair& y) {
    return x.product != y.product ? x.product < y.product : x.first < y.first;
  }));
  EXPECT_NE(std::find(one.begin(), one.end(), FangPair{5267275776, 72576, 72576}), one.end());
}

TEST(FangSearch, ProgressReachesTheTotal) {
  std::uint64_t lastDone = 0, lastTotal = 0;
  SearchOptions options = Options(8, false, 3);
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
  };
  const std::uint64_t tested =
      SearchFangPairs(options, FastestKernel(), [](std::span<const FangPair>) {});
  EXPECT_GT(tested, 0u);
  EXPECT_EQ(lastDone, tested);
  EXPECT_EQ(lastTotal, tested);
}

TEST(FangsOf, NumbersWithAndWithoutFangs) {
  EXPECT_EQ(FangsOf(125460), (std::vector<FangPair>{{125460, 204, 615}, {125460, 246, 510}}));
  EXPECT_EQ(FangsOf(5267275776), (std::vector<FangPair>{{5267275776, 72576, 72576}}));
  EXPECT_EQ(FangsOf(1260), (std::vector<FangPair>{{1260, 21, 60}}));
  // 126000 = 210 x 600 only when pairs of fangs both ending in 0 are asked for.
  EXPECT_TRUE(FangsOf(126000).empty());
  EXPECT_EQ(FangsOf(126000, true), (std::vector<FangPair>{{126000, 210, 600}}));
  for (std::uint64_t none :
       {999983ull, 123456ull, 1ull, 12345ull, 100000ull, 99999999999999989ull}) {
    SCOPED_TRACE(none);
    EXPECT_TRUE(FangsOf(none).empty());
  }
}

TEST(FangsOf, FindsEveryPairTheSearchFinds) {
  const std::vector<FangPair> pairs = FindFangPairs(Options(8), FastestKernel());
  for (std::size_t i = 0; i < pairs.size();) {
    std::size_t j = i;
    while (j < pairs.size() && pairs[j].product == pairs[i].product) ++j;
    EXPECT_EQ(FangsOf(pairs[i].product),
              std::vector<FangPair>(pairs.begin() + i, pairs.begin() + j));
    i = j;
  }
}

TEST(IsDigitRearrangement, CountsEveryDigit) {
  EXPECT_TRUE(IsDigitRearrangement(21, 60, 1260));
  EXPECT_FALSE(IsDigitRearrangement(21, 61, 1281));
  EXPECT_FALSE(IsDigitRearrangement(11, 22, 1122 * 10));  // one digit more in the product
  EXPECT_FALSE(IsDigitRearrangement(12, 34, 1243 + 1));
}

}  // namespace
}  // namespace vampires::vampgen
