#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tests/support/plain_fang_search.hpp"
#include "vampgen/scan/fang_search.hpp"

namespace vampires::vampgen {
namespace {

TEST(FangSearchSlow, AgreesWithThePlainMethodOnEightDigits) {
  SearchOptions options;
  options.digits = 8;
  options.withTrailingZeros = true;
  options.threads = 2;
  EXPECT_EQ(FindFangPairs(options), testing::FindFangPairsPlainly(8, true));
}

TEST(FangSearchSlow, TwelveDigitCounts) {
  SearchOptions options;
  options.digits = 12;
  options.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  const SearchCounts counts = CountFangPairs(options);
  EXPECT_EQ(counts.numbers, 4390670u);
  EXPECT_GE(counts.pairs, counts.numbers);
}

// The whole fourteen-digit search: minutes on every core, hours on two, so it runs only when asked:
//   cd build && VAMPIRES_LONG_TESTS=1 ctest -R FourteenDigitCount --output-on-failure
TEST(FangSearchSlow, FourteenDigitCount) {
  if (std::getenv("VAMPIRES_LONG_TESTS") == nullptr) {
    GTEST_SKIP() << "the 14-digit count takes minutes; set VAMPIRES_LONG_TESTS=1 to run it";
  }
  SearchOptions options;
  options.digits = 14;
  options.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  EXPECT_EQ(CountFangPairs(options).numbers, 208423682u);
}

TEST(FangSearchSlow, EighteenDigitNumber) {
  const std::uint64_t number = 108248073459386967ull;  // 123456789 x 876809403
  const std::vector<FangPair> pairs = FangsOf(number);
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), FangPair{number, 123456789, 876809403}),
            pairs.end());
  for (const FangPair& p : pairs) EXPECT_TRUE(IsDigitRearrangement(p.first, p.second, number));
}

}  // namespace
}  // namespace vampires::vampgen
