/*
 * Trial multiplication in two nested loops, whose bounds are cut to the factors that can reach the
 * wanted range. The whole-range search only works out the limits and hands them on; the range
 * search collects the matches and sorts them at the end.
 */
#include "tests/support/plain_fang_search.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vampires::testing {

std::vector<vampgen::FangPair> FindFangPairsPlainly(int digits, bool withTrailingZeros) {
  std::uint64_t minFang = 1;
  for (int i = 1; i < digits / 2; ++i) minFang *= 10;
  // For 4 digits minFang is 10, which gives the range [1000, 10000).
  return FindFangPairsPlainlyIn(digits, minFang * minFang * 10, minFang * minFang * 100,
                                withTrailingZeros);
}

std::vector<vampgen::FangPair> FindFangPairsPlainlyIn(int digits, std::uint64_t low,
                                                      std::uint64_t high, bool withTrailingZeros) {
  std::uint64_t minFang = 1;
  for (int i = 1; i < digits / 2; ++i) minFang *= 10;
  const std::uint64_t maxFang = minFang * 10 - 1;
  std::vector<vampgen::FangPair> pairs;
  char fangDigits[24];
  char productDigits[24];
  // Since b is at least a, a * a reaching high rules out this a and all larger ones.
  for (std::uint64_t a = std::max(minFang, low / maxFang); a <= maxFang && a * a < high; ++a) {
    // The division rounds down, so the first product can fall short: low 1000 and a 21 start at b
    // 47, where 987 is skipped.
    for (std::uint64_t b = std::max(a, low / a); b <= maxFang; ++b) {
      const std::uint64_t product = a * b;
      if (product >= high) break;
      if (product < low) continue;
      if (!withTrailingZeros && a % 10 == 0 && b % 10 == 0) continue;
      char* fangEnd = std::to_chars(fangDigits, fangDigits + 12, a).ptr;
      fangEnd = std::to_chars(fangEnd, fangEnd + 12, b).ptr;
      char* productEnd =
          std::to_chars(productDigits, productDigits + sizeof productDigits, product).ptr;
      std::sort(fangDigits, fangEnd);
      std::sort(productDigits, productEnd);
      if (std::equal(fangDigits, fangEnd, productDigits, productEnd))
        pairs.push_back({product, a, b});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const vampgen::FangPair& x, const vampgen::FangPair& y) {
    return x.product != y.product ? x.product < y.product : x.first < y.first;
  });
  return pairs;
}

}  // namespace vampires::testing
