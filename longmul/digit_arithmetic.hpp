#pragma once
#include <array>
#include <cstdint>

namespace vampires {

// Decimal digits at positions 1 to 18 (position 1 the most significant); slot 0 is unused so the
// positions read as they are numbered on paper.
using Digits18 = std::array<int16_t, 19>;
// The 36-digit product in the same form.
using Digits36 = std::array<int16_t, 37>;
// 18 rows by 36 columns, both from 1: row k is the partial product of Num1 with digit 19 - k of
// Num2, shifted k - 1 columns left; column 36 is the units column.
using DigitGrid = std::array<std::array<int16_t, 37>, 19>;

// The numbers of longmul18 and the state of their schoolbook multiplication. The numbers are only
// ever handled digit by digit. Members are named as the program's own arrays are (Num1, Grid).
struct DigitArithmetic {
  Digits18 Num1{};
  Digits18 Num2{};
  Digits18 One{};
  Digits18 Scratch{};  // AddOne builds its result here
  DigitGrid Grid{};
  Digits36 Product{};
  // Multiplication state: the carry shared by BuildPartialProducts and SumColumns, the grid row
  // being filled and the cells of that row already filled left of column 36.
  int16_t Carry = 0;
  int16_t Row = 1;
  int16_t Shift = 0;
};

// Num2 := (Num2 + One) mod 10^18: eighteen nines wrap to eighteen zeros.
void AddOne(DigitArithmetic& a);
// Row 1, shift 0, carry 0: what BuildPartialProducts expects on entry.
void StartMultiplication(DigitArithmetic& a);
// Every cell of Grid and every digit of Product to 0.
void ClearGrid(DigitArithmetic& a);
// Fills Grid from Num1 and Num2; expects a cleared grid and StartMultiplication's state.
void BuildPartialProducts(DigitArithmetic& a);
// Fills Product with the column sums of Grid, carrying from column 36 leftwards.
void SumColumns(DigitArithmetic& a);
// The whole multiplication of Num1 by Num2 into Grid and Product, its steps in their order.
void Multiply(DigitArithmetic& a);

}  // namespace vampires
