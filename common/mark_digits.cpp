#include "common/mark_digits.hpp"

#include <algorithm>

namespace vampires {

bool MarkDigits(std::span<const char> fangDigits, std::span<char> productDigits) {
  for (char digit : fangDigits) {
    for (char& entry : productDigits) {
      if (entry == digit) {
        entry = '+';
        break;
      }
    }
  }
  return std::all_of(productDigits.begin(), productDigits.end(), [](char c) { return c == '+'; });
}

}  // namespace vampires
