#include "vampgen/search/search_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vampgen/search/fang_search.hpp"

namespace vampires::vampgen {
namespace {

SearchOptions Options(int digits, ProductRange range) {
  SearchOptions options;
  options.digits = digits;
  options.range = range;
  options.threads = 3;
  return options;
}

// Cuts [range.low, range.high) at `cuts` (ascending, inside the range) into consecutive ranges.
std::vector<ProductRange> CutAt(ProductRange range, const std::vector<std::uint64_t>& cuts) {
  std::vector<ProductRange> pieces;
  std::uint64_t low = range.low;
  for (std::uint64_t cut : cuts) {
    pieces.push_back({low, cut});
    low = cut;
  }
  pieces.push_back({low, range.high});
  return pieces;
}

std::vector<ProductRange> Shards(int digits, ProductRange range, std::uint64_t count) {
  std::vector<ProductRange> pieces;
  for (std::uint64_t k = 0; k < count; ++k) pieces.push_back(ShardOf(digits, range, k, count));
  return pieces;
}

// The pieces' pairs, one piece after the other, equal the whole range's pairs; so do their counts.
void ExpectCoverReproducesTheWhole(int digits, ProductRange whole,
                                   const std::vector<ProductRange>& pieces) {
  const std::vector<FangPair> expected = FindFangPairs(Options(digits, whole), FastestKernel());
  const SearchCounts expectedCounts = CountFangPairs(Options(digits, whole), FastestKernel());
  std::vector<FangPair> joined;
  SearchCounts summed;
  for (const ProductRange& piece : pieces) {
    SCOPED_TRACE(std::to_string(piece.low) + ":" + std::to_string(piece.high));
    const std::vector<FangPair> part = FindFangPairs(Options(digits, piece), FastestKernel());
    for (const FangPair& p : part) {
      ASSERT_GE(p.product, piece.low);
      ASSERT_LT(p.product, piece.high);
    }
    joined.insert(joined.end(), part.begin(), part.end());
    const SearchCounts counts = CountFangPairs(Options(digits, piece), FastestKernel());
    summed.numbers += counts.numbers;
    summed.pairs += counts.pairs;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(summed.numbers, expectedCounts.numbers);
  EXPECT_EQ(summed.pairs, expectedCounts.pairs);
}

TEST(SearchPlan, DigitsOfARange) {
  struct Case {
    ProductRange range;
    std::optional<int> digits;
  } cases[] = {
      {{1000, 10000}, 4},
      {{1260, 1261}, 4},
      {{100000, 100001}, 6},
      {{Pow10(15), Pow10(16)}, 16},
      {{999, 10000}, std::nullopt},
      {{1000, 10001}, std::nullopt},
      {{10000, 99999}, std::nullopt},
      {{5000, 5000}, std::nullopt},
      {{0, 10}, std::nullopt},
      {{Pow10(17), Pow10(18)}, 18},
      {{Pow10(18) - 1, Pow10(18)}, 18},
      {{Pow10(17) - 1, Pow10(18)}, std::nullopt},
      {{Pow10(18), Pow10(18) + 1}, std::nullopt},
      {{Pow10(19), 18446744073709551615ull}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.low) + ":" + std::to_string(c.range.high));
    EXPECT_EQ(DigitsOfRange(c.range), c.digits);
  }
}

// A range's bands are pieces of the digit length's grid: consecutive, inside the range, found again
// by their first product.
TEST(SearchPlan, BandsTileTheRangeAlongTheGrid) {
  const SearchPlan whole(14, WholeDigitRange(14));
  ASSERT_EQ(whole.BandCount(), 800u);
  const ProductRange range{whole.BandAt(10).low + 12345, whole.BandAt(13).low + 1};
  const SearchPlan plan(14, range);
  ASSERT_EQ(plan.BandCount(), 4u);
  EXPECT_EQ(plan.BandAt(0), (ProductRange{range.low, whole.BandAt(10).high}));
  for (std::uint64_t k = 1; k < 3; ++k) EXPECT_EQ(plan.BandAt(k), whole.BandAt(10 + k));
  EXPECT_EQ(plan.BandAt(3), (ProductRange{whole.BandAt(13).low, range.high}));
  for (std::uint64_t k = 0; k < plan.BandCount(); ++k)
    EXPECT_EQ(plan.BandStartingAt(plan.BandAt(k).low), k);
  EXPECT_EQ(plan.BandStartingAt(range.high), 4u);
  EXPECT_EQ(plan.BandStartingAt(range.low + 1), std::nullopt);
  EXPECT_EQ(whole.BandAt(799).high, Pow10(14));
}

// Shards are consecutive and hold about equal candidate pairs, not equal widths.
TEST(SearchPlan, ShardsBalanceTheCandidatePairs) {
  for (int digits : {8, 12, 14}) {
    SCOPED_TRACE(digits);
    const ProductRange whole = WholeDigitRange(digits);
    const std::vector<ProductRange> shards = Shards(digits, whole, 7);
    const std::uint64_t total = CandidatePairs(digits, whole);
    std::uint64_t low = whole.low, sum = 0;
    for (const ProductRange& shard : shards) {
      EXPECT_EQ(shard.low, low);
      low = shard.high;
      const std::uint64_t work = CandidatePairs(digits, shard);
      sum += work;
      EXPECT_NEAR(static_cast<double>(work) / static_cast<double>(total), 1.0 / 7, 0.01);
    }
    EXPECT_EQ(low, whole.high);
    EXPECT_EQ(sum, total);
    // Equal work is not equal width: the low products have more pairs to them.
    EXPECT_LT(3 * (shards.front().high - shards.front().low),
              shards.back().high - shards.back().low);
  }
}

TEST(SearchPlan, CoversOfEightAndTenDigitsReproduceTheWholeRun) {
  // The first 8-digit product with more than one fang pair.
  const std::vector<FangPair> all8 = FindFangPairs(Options(8, WholeDigitRange(8)), FastestKernel());
  const auto twice = std::adjacent_find(
      all8.begin(), all8.end(),
      [](const FangPair& x, const FangPair& y) { return x.product == y.product; });
  ASSERT_NE(twice, all8.end());
  const std::uint64_t p = twice->product;
  for (int digits : {8, 10}) {
    SCOPED_TRACE(digits);
    const ProductRange whole = WholeDigitRange(digits);
    for (std::uint64_t count : {2, 3, 7})
      ExpectCoverReproducesTheWhole(digits, whole, Shards(digits, whole, count));
  }
  const ProductRange whole8 = WholeDigitRange(8);
  // Cut just before, at and just after a product of two pairs, at the first product and near the
  // end.
  ExpectCoverReproducesTheWhole(8, whole8, CutAt(whole8, {10000001, p - 1, p, p + 1, 99999999}));
  const ProductRange whole10 = WholeDigitRange(10);
  ExpectCoverReproducesTheWhole(10, whole10,
                                CutAt(whole10, {1000000001, 5267275776, 5267275777, 9999999999}));
}

// Twelve digits search by tables of first-fang residues: a slice across a band boundary, cut in odd
// places.
TEST(SearchPlan, CoverOfTwelveDigitsSliceReproducesIt) {
  const SearchPlan grid(12, WholeDigitRange(12));
  const std::uint64_t edge = grid.BandAt(3).low;
  const ProductRange slice{edge - 7777777777, edge + 3333333333};
  const std::vector<ProductRange> pieces =
      CutAt(slice, {edge - 1234567, edge, edge + 1, edge + 987654321});
  ExpectCoverReproducesTheWhole(12, slice, pieces);
}

// Bands named in order are searched as stretches (many at the top of a length, where a band gives
// each first fang only a few hundred second fangs), and still handed out band by band: each band's
// pairs are those of the band searched alone.
TEST(SearchPlan, StretchesOfBandsGiveEachBandItsOwnPairs) {
  const SearchPlan whole16(16, WholeDigitRange(16));
  EXPECT_EQ(SearchPlan(12, WholeDigitRange(12)).StretchAt(0), 1u);
  EXPECT_GT(whole16.StretchAt(79000), whole16.StretchAt(100));
  EXPECT_EQ(whole16.StretchAt(79999), 1u);  // the last band
  const ProductRange range{whole16.BandAt(79950).low + 777, whole16.BandAt(79990).high - 5};
  const SearchPlan plan(16, range);
  ASSERT_GT(plan.StretchAt(0), 8u);
  std::vector<FangPair> bandByBand;
  for (std::uint64_t k = 0; k < plan.BandCount(); ++k) {
    const std::vector<FangPair> band = FindFangPairs(Options(16, plan.BandAt(k)), FastestKernel());
    bandByBand.insert(bandByBand.end(), band.begin(), band.end());
  }
  EXPECT_EQ(FindFangPairs(Options(16, range), FastestKernel()), bandByBand);
  SearchOptions options = Options(16, range);
  std::uint64_t runs = 0;
  options.progress = [](std::uint64_t, std::uint64_t) {};
  const std::uint64_t tested =
      SearchFangPairs(options, FastestKernel(), [&](std::span<const FangPair>) { ++runs; });
  EXPECT_EQ(tested, CandidatePairs(16, range));
  EXPECT_GT(runs, 8u);
}

// Eighteen digits, whose bands are ten times wider: a slice across a band boundary near the top
// (where a slice holds few first fangs) in odd places and in shards, and the very top.
TEST(SearchPlan, CoversOfEighteenDigitSlicesReproduceThem) {
  const SearchPlan grid(18, WholeDigitRange(18));
  ASSERT_EQ(grid.BandCount(), 800000u);
  EXPECT_EQ(grid.BandAt(799999).high, Pow10(18));
  const std::uint64_t edge = grid.BandAt(799990).low;
  const ProductRange slice{edge - 1500000000000, edge + 700000000000};
  ExpectCoverReproducesTheWhole(18, slice, CutAt(slice, {edge - 12345, edge, edge + 1}));
  ExpectCoverReproducesTheWhole(18, slice, Shards(18, slice, 3));
  const ProductRange top{Pow10(18) - 30000000000000, Pow10(18)};
  ExpectCoverReproducesTheWhole(18, top, Shards(18, top, 7));
}

}  // namespace
}  // namespace vampires::vampgen
