#include <gtest/gtest.h>

#include <string>

#include "longmul/cycle_display.hpp"
#include "longmul/entry_screen.hpp"
#include "longmul/run_loop.hpp"
#include "longmul/vampire_check.hpp"
#include "tests/longmul/longmul_digits.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;
using testing::Digits;
using testing::kWhiteOnBlue;
using testing::kYellowOnBlue;
using testing::Repeat;
using testing::Text;

// The entry screen drawn and the numbers set as an accepted entry would set them; the cycles are
// then run one by one.
struct Cycles {
  Cycles(std::string_view num1, std::string_view num2, std::string_view keys = "") : f(keys) {
    DrawEntryScreen(f.con(), st);
    st.Arith.Num1 = Digits(num1);
    st.Arith.Num2 = Digits(num2);
    st.Arith.One = Digits("000000000000000001");
  }
  void Run() { RunCycle(f.con(), st); }
  const TextScreen& screen() const { return f.screen(); }
  ConsoleFixture f;
  LongmulState st;
};

TEST(CycleDisplay, EighteenNinesSquaredShowsTheWholeLongMultiplication) {
  Cycles c(Repeat('9', 18), Repeat('9', 17) + "8");
  c.Run();
  const TextScreen& s = c.screen();
  EXPECT_TRUE(
      CellsAre(s, 55, 3, Repeat('9', 18), kWhiteOnBlue));  // the first cycle works on Num2 + 1
  EXPECT_TRUE(CellsAre(s, 37, 5, Repeat(' ', 17) + "8" + Repeat('9', 17) + "1", kWhiteOnBlue));
  // Each row one column further left, followed by the zeros of its shift.
  for (int k = 2; k <= 18; ++k) {
    const std::string row = Repeat(' ', static_cast<std::size_t>(18 - k)) + "8" + Repeat('9', 17) +
                            "1" + Repeat('0', static_cast<std::size_t>(k - 1));
    EXPECT_TRUE(CellsAre(s, 37, 4 + k, row, kWhiteOnBlue)) << "grid row " << k;
  }
  EXPECT_TRUE(CellsAre(s, 37, 23, Repeat('-', 36), kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(s, 37, 24, Repeat('9', 17) + "8" + Repeat('0', 17) + "1", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(s, 73, 24, " "));
  EXPECT_EQ(s.cursorColumn, 1);  // the line end after the product
  EXPECT_EQ(s.cursorRow, 25);
}

TEST(CycleDisplay, AZeroDigitRowShowsZerosFromItsFirstDigitColumn) {
  // After AddOne, Num2 is 10...0: rows 1 to 17 belong to zero digits.
  Cycles c("987654321987654321", "099999999999999999");
  c.Run();
  for (int k = 1; k <= 17; ++k) {
    const int firstZero = 56 - k;
    EXPECT_TRUE(CellsAre(c.screen(), 37, 4 + k,
                         Repeat(' ', static_cast<std::size_t>(firstZero - 37)) +
                             Repeat('0', static_cast<std::size_t>(73 - firstZero))))
        << "grid row " << k;
  }
  // Row 18: 987654321987654321 shifted 17 columns; its carry 0 shows as a blank.
  EXPECT_TRUE(CellsAre(c.screen(), 37, 22, " 987654321987654321" + Repeat('0', 17)));
}

TEST(CycleDisplay, OnlyTheFirstProductDigitIsBlankedWhenItIsZero) {
  Cycles c("000000000000000025", "000000000000000011");
  c.Run();
  const TextScreen& s = c.screen();
  EXPECT_TRUE(CellsAre(s, 37, 24, " " + Repeat('0', 32) + "300"));
  // The grid shows every cell from a row's first digit column on, zeros included.
  EXPECT_TRUE(CellsAre(s, 37, 5, Repeat(' ', 18) + "000000000000000050"));
  EXPECT_TRUE(CellsAre(s, 37, 6, Repeat(' ', 17) + "0000000000000000250"));
  EXPECT_TRUE(CellsAre(s, 37, 7, Repeat(' ', 16) + Repeat('0', 20)));
}

TEST(CycleDisplay, EveryCycleRedrawsTheLinesInFull) {
  Cycles c(Repeat('9', 18), Repeat('9', 17) + "8");
  c.Run();
  c.st.Arith.Num1 = Digits("000000000000000025");
  c.st.Arith.Num2 = Digits("000000000000000011");
  c.Run();
  EXPECT_TRUE(CellsAre(c.screen(), 55, 3, "000000000000000012"));
  EXPECT_TRUE(CellsAre(c.screen(), 37, 5, Repeat(' ', 18) + "000000000000000050"));
  EXPECT_TRUE(CellsAre(c.screen(), 37, 22, " " + Repeat('0', 35)));
  EXPECT_TRUE(CellsAre(c.screen(), 37, 24, " " + Repeat('0', 32) + "300"));
}

TEST(VampireCheck, TheProductsLeadingZeroMustBeMatched) {
  // FangText and ProductText agree in 35 digits; the product's leading 0 faces a fang digit 1.
  ConsoleFixture f;
  LongmulState st;
  st.Arith.Num1 = Digits("123456789012345678");
  st.Arith.Num2 = Digits("123456789012345671");
  const std::string product = "0" + std::string("23456789012345678123456789012345671");
  for (int i = 1; i <= 36; ++i) st.Arith.Product[i] = static_cast<int16_t>(product[i - 1] - '0');
  FillTexts(st);
  EXPECT_EQ(st.ProductText[1], '0');
  TestVampire(f.con(), st);
  EXPECT_EQ(st.VampireCount, 0);
  EXPECT_TRUE(CellsAre(f.screen(), 9, 8, Repeat(' ', 9)));
}

TEST(VampireCheck, APassIsAnnouncedCountedAndTheCountStays) {
  // The worked example's first vampire is at 987654321990754605.
  Cycles c("987654321987654321", "987654321990754604", "q<Esc>");
  c.Run();  // the pass; 'q' at the pause is dropped
  EXPECT_EQ(c.st.VampireCount, 1);
  EXPECT_EQ(c.st.LastKey, '-');
  const auto& pause = c.f.frontend().screens().back().text;
  EXPECT_TRUE(CellsAre(pause, 9, 8, "VAMPIRE !", kYellowOnBlue));
  EXPECT_TRUE(CellsAre(pause, 10, 9, "* 1 *", kYellowOnBlue));
  EXPECT_TRUE(CellsAre(pause, 20, 11, "<Enter>", kWhiteOnBlue));
  // After the pause "VAMPIRE !" and "<Enter>" are blanked; the count stays.
  EXPECT_TRUE(CellsAre(c.screen(), 9, 8, Repeat(' ', 9), kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(c.screen(), 20, 11, Repeat(' ', 7), kWhiteOnBlue));
  EXPECT_EQ(c.screen().cursorColumn, 1);
  EXPECT_EQ(c.screen().cursorRow, 9);

  c.Run();  // no pass
  EXPECT_TRUE(CellsAre(c.screen(), 10, 9, "* 1 *", kYellowOnBlue));

  // A second pass writes its count over the first.
  c.st.Arith.Num2 = Digits("987654321990754604");
  c.Run();
  EXPECT_EQ(c.st.VampireCount, 2);
  EXPECT_TRUE(CellsAre(c.screen(), 10, 9, "* 2 *", kYellowOnBlue));
}

// RunRound: the cycles end on Esc at the poll with "esc" where the cursor stands.
TEST(RunRound, EscAtThePollWritesEscWhereTheCursorStands) {
  {
    // After a cycle without a pass the cursor is at the start of row 25: the screen scrolls.
    ConsoleFixture f("123456789012345678<Enter>123456789012345678<Enter><after 1><Esc>");
    LongmulState st;
    RunRound(f.con(), st);
    EXPECT_TRUE(CellsAre(f.screen(), 1, 24, "esc", kWhiteOnBlue));
    EXPECT_TRUE(CellsAre(f.screen(), 55, 2, "123456789012345680"));  // Num2 of cycle 2, scrolled up
    EXPECT_TRUE(CellsAre(f.screen(), 1, 25, Repeat(' ', 80)));
  }
  {
    // After a pass it stands at the start of row 9, before the count.
    ConsoleFixture f("987654321987654321<Enter>987654321990754604<Enter><Enter><after 0><Esc>");
    LongmulState st;
    RunRound(f.con(), st);
    EXPECT_TRUE(CellsAre(f.screen(), 1, 9, "esc", kWhiteOnBlue));
    EXPECT_TRUE(CellsAre(f.screen(), 10, 9, "* 1 *", kYellowOnBlue));
    EXPECT_TRUE(CellsAre(f.screen(), 1, 10, Repeat(' ', 41)));
  }
}

TEST(RunRound, OtherKeysAtThePollLetTheCyclesRunOn) {
  ConsoleFixture f(
      "123456789012345678<Enter>123456789012345678<Enter>"
      "<after 0>a<after 0><Up><after 0> <after 0><Esc>");
  LongmulState st;
  RunRound(f.con(), st);
  // The arrow is two codes, read over two polls: five cycles in all. "esc" scrolled Num2 to row 2.
  EXPECT_TRUE(CellsAre(f.screen(), 55, 2, "123456789012345683"));
}

}  // namespace
}  // namespace vampires
