// Whole twelve-digit covers by shards: their counts add up to the digit length's, and their
// listings one after another are its listing (compared by a running hash over every pair, so that
// no listing is held in memory).
#include <gtest/gtest.h>

#include <thread>

#include "vampgen/search/fang_search.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {
namespace {

struct Listing {
  std::uint64_t pairs = 0;
  std::uint64_t numbers = 0;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pairs in the order they come
  std::uint64_t lastProduct = 0;

  void Add(const FangPair& p) {
    ++pairs;
    numbers += p.product != lastProduct;
    lastProduct = p.product;
    for (const std::uint64_t value : {p.product, p.first, p.second}) {
      hash ^= value;
      hash *= 1099511628211ull;
    }
  }
};

void ListRange(int digits, ProductRange range, Listing& listing) {
  SearchOptions options;
  options.digits = digits;
  options.range = range;
  options.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  SearchFangPairs(options, FastestKernel(), [&](std::span<const FangPair> run) {
    for (const FangPair& p : run) listing.Add(p);
  });
}

// Covers of 2, 3 and 7 shards of `range`, listed one after another, give its listing.
void ExpectShardsCover(int digits, const ProductRange& range, const Listing& expected) {
  for (const std::uint64_t count : {2, 3, 7}) {
    SCOPED_TRACE(std::to_string(count) + " shards");
    Listing joined;
    for (std::uint64_t k = 0; k < count; ++k)
      ListRange(digits, ShardOf(digits, range, k, count), joined);
    EXPECT_EQ(joined.pairs, expected.pairs);
    EXPECT_EQ(joined.numbers, expected.numbers);
    EXPECT_EQ(joined.hash, expected.hash);
  }
}

TEST(ShardCoverSlow, TwelveDigitShardsMakeTheWholeRun) {
  const ProductRange whole = WholeDigitRange(12);
  Listing expected;
  ListRange(12, whole, expected);
  ASSERT_EQ(expected.numbers, 4390670u);
  ExpectShardsCover(12, whole, expected);
}

// An eighteen-digit slice across a band boundary near 3.14 x 10^17, in shards.
TEST(ShardCoverSlow, EighteenDigitShardsMakeTheSlice) {
  const ProductRange slice{314000000000000000, 314001500000000000};
  Listing expected;
  ListRange(18, slice, expected);
  ASSERT_GT(expected.numbers, 0u);
  ExpectShardsCover(18, slice, expected);
}

}  // namespace
}  // namespace vampires::vampgen
