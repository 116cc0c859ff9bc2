#pragma once
#include <span>

namespace vampires {

// The digit-marking test: each fang digit, in order, marks the first unmarked equal product digit
// with '+'. True when every product digit is marked, i.e. the fang digits are a rearrangement of
// the product digits. `productDigits` is consumed; both spans hold m one-character digits.
bool MarkDigits(std::span<const char> fangDigits, std::span<char> productDigits);

}  // namespace vampires
