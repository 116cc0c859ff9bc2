#pragma once
#include <cstdint>
#include <span>

namespace vampires {

// The digit-marking test: each fang digit, in order, marks the first unmarked equal product digit
// with '+'. True when every product digit is marked, i.e. the fang digits are a rearrangement of
// the product digits. `productDigits` is consumed; both spans hold m one-character digits.
bool MarkDigits(std::span<const char> fangDigits, std::span<char> productDigits);

// How often each decimal digit occurs in `digits` ('0' to '9' only), six bits per digit value:
// exact for up to 63 of each, so two counts of texts of up to 63 digits may be added and compared.
inline uint64_t DigitCounts(std::span<const char> digits) {
  uint64_t counts = 0;
  for (char c : digits) counts += uint64_t{1} << (6 * (c - '0'));
  return counts;
}

// The answer of MarkDigits for two texts of m decimal digits each, without consuming either and
// without the m x m scan: both texts hold the same digits the same number of times.
inline bool SameDigits(std::span<const char> fangDigits, std::span<const char> productDigits) {
  return fangDigits.size() == productDigits.size() &&
         DigitCounts(fangDigits) == DigitCounts(productDigits);
}

}  // namespace vampires
