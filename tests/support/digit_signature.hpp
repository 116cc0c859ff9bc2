#pragma once
// The signature test done the long way, digit by digit, as the scan's oracle.
#include <cstdint>
#include <vector>

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::testing {

// The signature of `value` as `digits` digits, leading zeros counted, one digit at a time, added
// up as `sums` says: one 16-bit sum, or each byte of the weights on its own.
inline vampgen::Signature DigitByDigit(
    std::uint64_t value, int digits,
    vampgen::SignatureSums sums = vampgen::SignatureSums::SixteenBits) {
  std::uint32_t low = 0, high = 0;
  for (int k = 0; k < digits; ++k, value /= 10) {
    const vampgen::Signature weight = vampgen::kDigitWeight[value % 10];
    if (sums == vampgen::SignatureSums::SixteenBits) {
      low += weight;
    } else {
      low += weight & 0xffu;
      high += weight >> 8;
    }
  }
  if (sums == vampgen::SignatureSums::SixteenBits) return static_cast<vampgen::Signature>(low);
  return static_cast<vampgen::Signature>((low & 0xffu) + (high << 8));
}

// The b = start + 9n (n < count) whose product's digits, counted one by one in `sums`, sum as those
// of a and b: what a scan of 2N = `digits` digits must match.
inline std::vector<std::uint64_t> MatchesDigitByDigit(vampgen::SignatureSums sums, int digits,
                                                      std::uint64_t a, std::uint64_t start,
                                                      std::uint64_t count) {
  std::vector<std::uint64_t> matches;
  for (std::uint64_t n = 0; n < count; ++n) {
    const std::uint64_t b = start + 9 * n;
    if (DigitByDigit(a * b, digits, sums) ==
        vampgen::AddSignatures(sums, DigitByDigit(a, digits / 2, sums),
                               DigitByDigit(b, digits / 2, sums)))
      matches.push_back(b);
  }
  return matches;
}

}  // namespace vampires::testing
