#include "tests/support/plain_fang_search.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vampires::testing {

std::vector<vampgen::FangPair> FindFangPairsPlainly(int digits, bool withTrailingZeros) {
  std::uint64_t minFang = 1;
  for (int i = 1; i < digits / 2; ++i) minFang *= 10;
  const std::uint64_t maxFang = minFang * 10 - 1;
  const std::uint64_t lowestProduct = minFang * minFang * 10;
  std::vector<vampgen::FangPair> pairs;
  char fangDigits[24];
  char productDigits[24];
  for (std::uint64_t a = minFang; a <= maxFang; ++a) {
    for (std::uint64_t b = a; b <= maxFang; ++b) {
      const std::uint64_t product = a * b;
      if (product < lowestProduct) continue;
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
