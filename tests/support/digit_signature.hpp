#pragma once
// The signature test done the long way, digit by digit, as the scan's oracle.
#include <cstdint>

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::testing {

// The signature of `value` as `digits` digits, leading zeros counted, one digit at a time.
inline vampgen::Signature DigitByDigit(std::uint64_t value, int digits) {
  std::uint32_t sum = 0;
  for (int k = 0; k < digits; ++k, value /= 10) sum += vampgen::kDigitWeight[value % 10];
  return static_cast<vampgen::Signature>(sum);
}

}  // namespace vampires::testing
