#pragma once
#include <cstdint>
#include <span>

namespace vampires::testing {

// The digit-count oracle for the digit-marking test, independent of how the programs mark: two
// texts rearrange each other when they hold each digit equally often.

// How often each decimal digit occurs in `digits` ('0' to '9' only), six bits per digit value:
// exact for up to 63 of each.
inline uint64_t DigitCounts(std::span<const char> digits) {
  uint64_t counts = 0;
  for (char c : digits) counts += uint64_t{1} << (6 * (c - '0'));
  return counts;
}

// True when both texts hold the same digits the same number of times.
inline bool SameDigits(std::span<const char> fangDigits, std::span<const char> productDigits) {
  return fangDigits.size() == productDigits.size() &&
         DigitCounts(fangDigits) == DigitCounts(productDigits);
}

}  // namespace vampires::testing
