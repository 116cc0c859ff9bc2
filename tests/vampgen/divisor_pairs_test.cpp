#include "vampgen/search/divisor_pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/plain_fang_search.hpp"
#include "vampgen/search/fang_search.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {
namespace {

bool IsPrimeByDivision(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t d = 2; d * d <= n && d < 3'000'000; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

TEST(PrimeFactors, MultiplyBackToTheNumber) {
  const std::uint64_t numbers[] = {
      2, 3, 4, 97, 1260, 1681, 65536, 999983, 1000000007ull * 998244353ull,  // two 9-10 digit primes
      999999937ull * 999999929ull,            // the two largest primes below 10^9
      4611686018427387847ull,                 // a prime just below 2^62
      18446744073709551557ull,                // the largest prime below 2^64
      4294967291ull * 4294967279ull,          // two primes just below 2^32, past 2^63
      31ull * 31 * 31 * 31 * 31 * 31 * 31 * 31 * 31 * 31 * 31 * 31,  // a high power
      999999999999999999ull, 314000000000000000ull, 5267275776ull, 1047527295416280ull};
  for (const std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    const std::vector<std::uint64_t> factors = PrimeFactors(n);
    std::uint64_t product = 1;
    for (const std::uint64_t f : factors) {
      product *= f;
      if (f < 9'000'000'000'000ull) {
        EXPECT_TRUE(IsPrimeByDivision(f)) << f;
      }
    }
    EXPECT_EQ(product, n);
  }
  EXPECT_EQ(PrimeFactors(18446744073709551557ull),
            (std::vector<std::uint64_t>{18446744073709551557ull}));
}

// Every candidate pair of the products of a range, as trying every first fang finds them.
std::vector<FangPair> CandidatesByFirstFangs(int digits, std::uint64_t low, std::uint64_t high) {
  const FangBounds fangs = FangBoundsOf(digits);
  const ARange as = FirstFangsOf(fangs, low, high);
  std::vector<FangPair> pairs;
  for (std::uint64_t a = as.first; a <= as.last; ++a) {
    const BRange range = RangeOfSecondFang(a, low, high, fangs.max);
    for (std::uint64_t k = 0; k < range.count; ++k) {
      const std::uint64_t b = range.start + 9 * k;
      pairs.push_back({a * b, a, b});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const FangPair& x, const FangPair& y) {
    return x.product != y.product ? x.product < y.product : x.first < y.first;
  });
  return pairs;
}

// Narrow ranges, where the search factors its products: the same candidates as a sweep of the
// first fangs, and the same pairs as the plain method, at every length and at its ends.
TEST(DivisorPairs, NarrowRangesFindWhatTheFirstFangsFind) {
  struct Case {
    int digits;
    std::uint64_t low, high;
  } cases[] = {
      {10, 1000000000, 1000000005},      {10, 5267275776, 5267275777},  // the square
      {12, 100000000000, 100000000050},  {12, 500000000000, 500000000040},
      {14, 10474000000000, 10474000000500},
      {16, 1047527295416000, 1047527295416400},  // holds 1047527295416280
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ":" + std::to_string(c.high));
    ASSERT_TRUE(FactoringPays(FangBoundsOf(c.digits), c.low, c.high));
    std::vector<FangPair> byProducts;
    for (std::uint64_t p = c.low; p < c.high; ++p) {
      const std::vector<FangPair> pairs = CandidateDivisorPairs(p, FangBoundsOf(c.digits));
      byProducts.insert(byProducts.end(), pairs.begin(), pairs.end());
    }
    const std::vector<FangPair> byFirstFangs = CandidatesByFirstFangs(c.digits, c.low, c.high);
    EXPECT_EQ(byProducts, byFirstFangs);
    EXPECT_EQ(CandidatePairs(c.digits, {c.low, c.high}), byFirstFangs.size());

    for (const bool zeros : {false, true}) {
      SearchOptions options;
      options.digits = c.digits;
      options.range = ProductRange{c.low, c.high};
      options.withTrailingZeros = zeros;
      options.threads = 3;
      EXPECT_EQ(FindFangPairs(options, FastestKernel()),
                testing::FindFangPairsPlainlyIn(c.digits, c.low, c.high, zeros));
    }
  }
}

TEST(DivisorPairs, FactoringIsForRangesFarNarrowerThanTheirFirstFangs) {
  EXPECT_TRUE(FactoringPays(FangBoundsOf(18), 314000000000000000, 314000000000000001));
  EXPECT_FALSE(FactoringPays(FangBoundsOf(18), 314000000000000000, 315000000000000000));
  EXPECT_FALSE(FactoringPays(FangBoundsOf(6), 100000, 1000000));
  EXPECT_FALSE(FactoringPays(FangBoundsOf(8), 10000000, 10000000));  // empty
}

}  // namespace
}  // namespace vampires::vampgen
