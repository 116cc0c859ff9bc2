// --fangs against brute force: for a number below 10^12 from the input, FangsOf lists exactly the
// pairs that trying every divisor finds, in order of the first fang.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.hpp"
#include "vampgen/search/fang_search.hpp"

namespace vampires::vampgen {
namespace {

std::string SortedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::sort(digits.begin(), digits.end());
  return digits;
}

// Every a <= b with a x b = number, both of half the number's digits, whose digits rearrange it.
std::vector<FangPair> FangsByTrial(std::uint64_t number, bool withTrailingZeros) {
  std::vector<FangPair> pairs;
  const std::size_t digits = std::to_string(number).size();
  if (digits % 2 != 0) return pairs;
  for (std::uint64_t a = 1; a * a <= number; ++a) {
    if (number % a != 0) continue;
    const std::uint64_t b = number / a;
    if (std::to_string(a).size() != digits / 2 || std::to_string(b).size() != digits / 2) continue;
    if (!withTrailingZeros && a % 10 == 0 && b % 10 == 0) continue;
    std::string joined = std::to_string(a) + std::to_string(b);
    std::sort(joined.begin(), joined.end());
    if (joined == SortedDigits(number)) pairs.push_back({number, a, b});
  }
  return pairs;
}

}  // namespace
}  // namespace vampires::vampgen

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires::vampgen;
  const bool withTrailingZeros = vampires::fuzz::TakeByte(data, size) & 1;
  // Up to 5 bytes of the input as the number: below 2^40, so the trial division stays quick.
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(size, 5); ++i) number = number << 8 | data[i];
  if (number == 0) return 0;
  const std::vector<FangPair> expected = FangsByTrial(number, withTrailingZeros);
  const std::vector<FangPair> found = FangsOf(number, withTrailingZeros);
  FUZZ_CHECK(found == expected, std::to_string(number) + ": " + std::to_string(found.size()) +
                                    " pairs, not " + std::to_string(expected.size()));
  return 0;
}
