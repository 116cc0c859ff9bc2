#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "longmul/digit_arithmetic.hpp"

namespace vampires {

// Everything one run of longmul18 keeps: the digit arrays and grid, the texts drawn and tested,
// the vampire count and the last key. One object per run, so a process can run the program often.
// Members are named as the program's own texts are (FangText, LastKey).
struct LongmulState {
  DigitArithmetic Arith;
  std::string Dashes18;  // rebuilt by every entry screen
  std::string Dashes36;  // drawn above the product in every cycle
  // One-character texts at positions 1 to 36 (slot 0 unused). FangText holds the digits of Num1
  // then Num2; ProductText those of Product, replaced by '+' as the digit-marking test matches
  // them.
  std::array<char, 37> FangText{};
  std::array<char, 37> ProductText{};
  int16_t VampireCount = 0;
  char LastKey = '-';  // '-' when no key was waiting at the poll
};

}  // namespace vampires
