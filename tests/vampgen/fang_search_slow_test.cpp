#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/plain_fang_search.hpp"
#include "vampgen/search/fang_search.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {
namespace {

TEST(FangSearchSlow, AgreesWithThePlainMethodOnEightDigits) {
  SearchOptions options;
  options.digits = 8;
  options.withTrailingZeros = true;
  options.threads = 2;
  EXPECT_EQ(FindFangPairs(options, FastestKernel()), testing::FindFangPairsPlainly(8, true));
}

TEST(FangSearchSlow, TwelveDigitCounts) {
  SearchOptions options;
  options.digits = 12;
  options.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  const SearchCounts counts = CountFangPairs(options, FastestKernel());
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
  EXPECT_EQ(CountFangPairs(options, FastestKernel()).numbers, 208423682u);
}

// Slices of eighteen-digit products at the bottom, near 3.14 x 10^17 and at the very top, each
// against the plain search (on every core, a piece of the slice a thread).
TEST(FangSearchSlow, EighteenDigitSlicesAgreeWithThePlainSearch) {
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  for (const ProductRange slice : {ProductRange{100000001100000000, 100000001200000000},
                                   ProductRange{314000000300000000, 314000000600000000},
                                   ProductRange{999990000000000000, 1000000000000000000}}) {
    SCOPED_TRACE(std::to_string(slice.low) + ":" + std::to_string(slice.high));
    std::vector<std::vector<FangPair>> pieces(static_cast<std::size_t>(threads));
    {
      std::vector<std::jthread> workers;
      const std::uint64_t width = (slice.high - slice.low) / pieces.size() + 1;
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        workers.emplace_back([&, k] {
          const std::uint64_t low = slice.low + width * k;
          const std::uint64_t high = std::min(slice.high, low + width);
          if (low < high) pieces[k] = testing::FindFangPairsPlainlyIn(18, low, high);
        });
      }
    }
    std::vector<FangPair> plain;
    for (const auto& piece : pieces) plain.insert(plain.end(), piece.begin(), piece.end());
    SearchOptions options;
    options.digits = 18;
    options.range = slice;
    options.threads = threads;
    EXPECT_EQ(FindFangPairs(options, FastestKernel()), plain);
    EXPECT_FALSE(plain.empty());
  }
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
