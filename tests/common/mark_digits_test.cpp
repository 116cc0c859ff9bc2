#include "common/mark_digits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/same_digits.hpp"

namespace vampires {
namespace {

// The answer the digit-marking test must give, from counts rather than marks.
using testing::SameDigits;

bool Mark(const std::string& fang, std::string product) {
  return MarkDigits(std::span<const char>(fang), std::span<char>(product));
}

struct Case {
  std::string fang;
  std::string product;
  bool expected;
};

TEST(MarkDigits, AgreesWithADigitCountOnATableOfCases) {
  const std::vector<Case> cases = {
      // m = 6
      {"135801", "108135", true},  // the worked example: 135 x 801
      {"210600", "126000", true},  // both fangs end in 0: still a rearrangement
      {"204615", "125460", true},
      {"246510", "125460", true},
      {"100100", "010000", false},  // equal sums of digits, other digits
      {"111222", "111122", false},  // one digit too many of one kind
      {"999999", "999999", true},
      {"123456", "654322", false},  // one digit off
      // m = 8
      {"10349851", "10185934", true},
      {"98009806", "96098800", true},
      {"99999999", "99980001", false},
      {"12345678", "87654321", true},
      {"12345678", "87654322", false},
      {"11110000", "00001111", true},
      // m = 36, as longmul18 uses it
      {"123456789012345678987654321098765432", "234567890123456789876543210987654321", true},
      {"000000000000000000111111111111111111", "010101010101010101010101010101010101", true},
      {"000000000000000000111111111111111111", "010101010101010101010101010101010102", false},
      {"999999999999999999999999999999999999", "999999999999999999999999999999999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fang + " / " + c.product);
    ASSERT_EQ(SameDigits(c.fang, c.product), c.expected) << "a case of the table is wrong";
    EXPECT_EQ(Mark(c.fang, c.product), c.expected);
  }
}

TEST(MarkDigits, MarksEveryProductEntryOfACandidate) {
  std::string product = "108135";
  EXPECT_TRUE(MarkDigits(std::span<const char>(std::string_view("135801")), product));
  EXPECT_EQ(product, "++++++");
}

TEST(MarkDigits, LeavesUnmatchedEntriesAndConsumesTheProduct) {
  std::string product = "123455";
  EXPECT_FALSE(MarkDigits(std::span<const char>(std::string_view("512346")), product));
  EXPECT_EQ(product, "+++++5");  // the 6 matched nothing; the second 5 stayed
}

TEST(MarkDigits, AgreesWithADigitCountOnRandomTexts) {
  std::mt19937 random(20240611);
  for (int m : {6, 8, 36}) {
    for (int round = 0; round < 3000; ++round) {
      std::string fang(m, '0');
      for (char& c : fang) c = static_cast<char>('0' + random() % 10);
      std::string product = fang;
      std::shuffle(product.begin(), product.end(), random);
      if (round % 2 == 1) product[random() % m] = static_cast<char>('0' + random() % 10);
      const bool expected = SameDigits(fang, product);
      ASSERT_EQ(Mark(fang, product), expected) << m << ": " << fang << " / " << product;
    }
  }
}

}  // namespace
}  // namespace vampires
