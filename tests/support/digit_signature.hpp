#pragma once
// The signature test done the long way, digit by digit, as the scan's oracle.
#include <cstdint>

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

}  // namespace vampires::testing
