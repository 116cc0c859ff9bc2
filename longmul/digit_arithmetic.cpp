#include "longmul/digit_arithmetic.hpp"

namespace vampires {

void AddOne(DigitArithmetic& a) {
  int16_t carry = 0;  // its own carry, not the multiplication's
  for (int i = 18; i >= 1; --i) {
    const int16_t s = static_cast<int16_t>(a.One[i] + a.Num2[i] + carry);
    if (s < 10) {
      a.Scratch[i] = s;
      carry = 0;
    } else {
      a.Scratch[i] = static_cast<int16_t>(s - 10);
      carry = 1;
    }
  }
  // The carry out of position 1 is dropped.
  for (int i = 1; i <= 18; ++i) a.Num2[i] = a.Scratch[i];
}

void StartMultiplication(DigitArithmetic& a) {
  a.Row = 1;
  a.Shift = 0;
  a.Carry = 0;
}

void ClearGrid(DigitArithmetic& a) {
  for (int k = 1; k <= 18; ++k)
    for (int c = 1; c <= 36; ++c) a.Grid[k][c] = 0;
  for (int i = 1; i <= 36; ++i) a.Product[i] = 0;
}

void BuildPartialProducts(DigitArithmetic& a) {
  for (int r = 18; r >= 1; --r) {
    for (int j = 18; j >= 1; --j) {
      const int16_t t = static_cast<int16_t>(a.Num1[j] * a.Num2[r] + a.Carry);
      a.Carry = static_cast<int16_t>(t / 10);
      a.Grid[a.Row][36 - a.Shift] = static_cast<int16_t>(t % 10);
      ++a.Shift;
    }
    // The row's leading digit, 0 to 8.
    a.Grid[a.Row][36 - a.Shift] = a.Carry;
    a.Carry = 0;
    // The next row starts one column further left than this one did.
    a.Shift = a.Row;
    ++a.Row;
  }
}

void SumColumns(DigitArithmetic& a) {
  for (int c = 36; c >= 1; --c) {
    int16_t sum = 0;
    for (int k = 1; k <= 18; ++k) sum = static_cast<int16_t>(sum + a.Grid[k][c]);
    sum = static_cast<int16_t>(sum + a.Carry);
    a.Carry = sum > 9 ? static_cast<int16_t>(sum / 10) : int16_t{0};
    a.Product[c] = static_cast<int16_t>(sum % 10);
  }
  // Both numbers are below 10^18, so the product fits 36 digits and the carry left here is 0.
}

void Multiply(DigitArithmetic& a) {
  StartMultiplication(a);
  ClearGrid(a);
  BuildPartialProducts(a);
  SumColumns(a);
}

}  // namespace vampires
