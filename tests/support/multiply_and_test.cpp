/*
 * Passes one LongmulState through the arithmetic, the text filling and the digit test in a fixed
 * order and returns the test's verdict.
 */
#include "tests/support/multiply_and_test.hpp"

#include "longmul/digit_arithmetic.hpp"
#include "longmul/vampire_test.hpp"

namespace vampires::testing {

bool MultiplyAndTest(LongmulState& st) {
  AddOne(st.arith);
  StartMultiplication(st.arith);
  ClearGrid(st.arith);
  BuildPartialProducts(st.arith);
  SumColumns(st.arith);
  FillFangText(st);
  FillProductText(st);
  return DigitsMatch(st);
}

}  // namespace vampires::testing
