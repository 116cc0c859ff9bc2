/*
 * Checks the digit-array addition and long multiplication without a console, against literal digit
 * strings and a 128-bit product computed independently. A test builds a DigitArithmetic through
 * Numbers, calls AddOne or Multiply on it, and turns the arrays back into text with Text or
 * GridRow. Digits are stored from position 1, the most significant, so a failure message reads
 * like the written number.
 */
#include "longmul/digit_arithmetic.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/longmul/longmul_digits.hpp"

namespace vampires {
namespace {

using testing::Digits;
using testing::Padded;
using testing::Repeat;
using testing::Text;
using testing::Value;
using testing::Wide;

// One has to be set along with the operands, because AddOne reads it as its addend. Digits reports
// a test failure for a text that is not 18 characters long, so short numbers are written with
// their leading zeros.
DigitArithmetic Numbers(std::string_view num1, std::string_view num2) {
  DigitArithmetic a;
  a.Num1 = Digits(num1);
  a.Num2 = Digits(num2);
  a.One = Digits("000000000000000001");
  return a;
}

// Grid row k as 36 digits.
std::string GridRow(const DigitArithmetic& a, int k) {
  // Columns count from 1 and column 36 holds the units, so the text lines up with Padded(value,
  // 36).
  std::string s;
  for (int c = 1; c <= 36; ++c) s += static_cast<char>('0' + a.Grid[k][c]);
  return s;
}

TEST(AddOne, CarriesAndWraps) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"000000000000000000", "000000000000000001"},
      {"000000000000000009", "000000000000000010"},
      {"123456789999999999", "123456790000000000"},
      {"987654321990754300", "987654321990754301"},
      {"099999999999999999", "100000000000000000"},
      {"999999999999999999", "000000000000000000"},  // the carry out of position 1 is dropped
  };
  for (const auto& c : cases) {
    DigitArithmetic a = Numbers("000000000000000000", c.before);
    AddOne(a);
    EXPECT_EQ(Text(a.Num2), c.after) << c.before;
    EXPECT_EQ(Text(a.One), "000000000000000001") << "One is only read";
  }
}

TEST(AddOne, GoesOnUpwardFromZeroAfterTheWrap) {
  // The three calls take Num2 from eighteen nines to 0, then 1, then 2, so the wrapped value must
  // be usable as the next operand.
  DigitArithmetic a = Numbers("000000000000000000", Repeat('9', 18));
  AddOne(a);
  AddOne(a);
  AddOne(a);
  EXPECT_EQ(Text(a.Num2), "000000000000000002");
}

TEST(Multiplication, MatchesA128BitProductRowByRowAndInTotal) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"987654321987654321", "987654321990754605"}, {Repeat('9', 18), Repeat('9', 18)},
      {Repeat('0', 18), "123456789012345678"},      {"000000000000000001", "000000000000000001"},
      {"100000000000000000", "100000000000000000"}, {"098765432198765432", "123456789013122221"},
      {"555555555555555555", "202020202020202020"},
  };
  // The fixed seed gives the same 300 pairs on each run, so a failure can be repeated. The modulus
  // 10^18 keeps a number to 18 digits, and Padded restores the leading zeros.
  std::mt19937_64 random(18);
  for (int i = 0; i < 300; ++i)
    pairs.emplace_back(Padded(random() % 1000000000000000000ull, 18),
                       Padded(random() % 1000000000000000000ull, 18));

  for (const auto& [num1, num2] : pairs) {
    DigitArithmetic a = Numbers(num1, num2);
    Multiply(a);
    const Wide x = Value(num1);
    EXPECT_EQ(Text(a.Product), Padded(x * Value(num2), 36)) << num1 << " x " << num2;
    // Row k: Num1 times digit 19 - k of Num2, shifted k - 1 columns left.
    Wide shift = 1;
    // Row 1 uses the units digit of Num2, at text index 17, and row 18 the leading digit, at index
    // 0. The largest row value stays below 9 x 10^35, so 36 digits hold it.
    for (int k = 1; k <= 18; ++k, shift *= 10) {
      const unsigned digit = static_cast<unsigned>(num2[static_cast<std::size_t>(18 - k)] - '0');
      ASSERT_EQ(GridRow(a, k), Padded(x * digit * shift, 36))
          << num1 << " x " << num2 << " row " << k;
    }
    EXPECT_EQ(a.Carry, 0);
    // Row ends one past the last of the 18 rows.
    EXPECT_EQ(a.Row, 19);
  }
}

TEST(Multiplication, EighteenNinesByEighteenNinesIsTheLargestProduct) {
  DigitArithmetic a = Numbers(Repeat('9', 18), Repeat('9', 18));
  Multiply(a);
  // 999999999999999999 x 9 is 8999999999999999991, 19 digits, hence 17 zeros in front.
  EXPECT_EQ(GridRow(a, 1), Repeat('0', 17) + "8" + Repeat('9', 17) + "1");
  EXPECT_EQ(Text(a.Product), Repeat('9', 17) + "8" + Repeat('0', 17) + "1");
  EXPECT_EQ(a.Carry, 0);
}

TEST(Multiplication, ZeroDigitsAndZeroFactorsGiveZeroRows) {
  DigitArithmetic a = Numbers("987654321987654321", "900000000000000009");
  Multiply(a);
  // Only the first and last digits of Num2 are non-zero here, and they belong to rows 18 and 1.
  for (int k = 2; k <= 17; ++k) EXPECT_EQ(GridRow(a, k), Repeat('0', 36)) << "row " << k;

  DigitArithmetic zero = Numbers(Repeat('0', 18), "987654321987654321");
  Multiply(zero);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(GridRow(zero, k), Repeat('0', 36)) << "row " << k;
  EXPECT_EQ(Text(zero.Product), Repeat('0', 36));
}

TEST(Multiplication, TwentyFiveByTwelve) {
  DigitArithmetic a = Numbers("000000000000000025", "000000000000000012");
  Multiply(a);
  // 25 x 2 gives 50 in row 1, 25 x 1 shifted one column gives 250 in row 2, and their sum is 300.
  EXPECT_EQ(GridRow(a, 1), Repeat('0', 34) + "50");
  EXPECT_EQ(GridRow(a, 2), Repeat('0', 33) + "250");
  for (int k = 3; k <= 18; ++k) EXPECT_EQ(GridRow(a, k), Repeat('0', 36)) << "row " << k;
  EXPECT_EQ(Text(a.Product), Repeat('0', 33) + "300");
}

TEST(Multiplication, EveryCycleStartsFromAClearedGrid) {
  DigitArithmetic a = Numbers(Repeat('9', 18), Repeat('9', 18));
  // The nines leave non-zero digits in all 18 rows. The second product needs only rows 1 and 2, so
  // a leftover would show in row 18 or in the total.
  Multiply(a);
  a.Num1 = Digits("000000000000000025");
  a.Num2 = Digits("000000000000000012");
  Multiply(a);
  EXPECT_EQ(GridRow(a, 1), Repeat('0', 34) + "50");
  EXPECT_EQ(GridRow(a, 18), Repeat('0', 36));
  EXPECT_EQ(Text(a.Product), Repeat('0', 33) + "300");
}

}  // namespace
}  // namespace vampires
