#include "common/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;

TEST(Console, WritesAtTheCursorInTheCurrentColours) {
  ConsoleFixture f;
  f.con().SetTextColor(14);
  f.con().SetBackground(1);
  f.con().MoveCursor(5, 3);
  f.con().WriteText("ab");
  f.con().WriteChar('c');
  EXPECT_TRUE(CellsAre(f.screen(), 5, 3, "abc", 0x1E));
  EXPECT_EQ(f.screen().cursorColumn, 8);
  EXPECT_EQ(f.screen().cursorRow, 3);
}

TEST(Console, ColoursAbove15BlinkAndBackgroundsKeepThreeBits) {
  ConsoleFixture f;
  f.con().SetTextColor(30);  // 30 mod 16 = 14, blinking
  f.con().SetBackground(9);  // blue
  EXPECT_EQ(f.con().TextAttr(), 0x80 | 0x10 | 14);
  f.con().SetTextColor(7);  // blink off, background kept
  EXPECT_EQ(f.con().TextAttr(), 0x17);
  f.con().SetBackground(15);  // 7, foreground kept
  EXPECT_EQ(f.con().TextAttr(), 0x77);
}

TEST(Console, ClearFillsWithCurrentColoursAndHomesTheCursor) {
  ConsoleFixture f;
  f.con().MoveCursor(40, 10);
  f.con().SetTextColor(1);
  f.con().SetBackground(7);
  f.con().ClearScreen();
  EXPECT_TRUE(testing::AttrsAre(f.screen(), 1, 1, 80, 25, 0x71));
  EXPECT_EQ(f.screen().cursorColumn, 1);
  EXPECT_EQ(f.screen().cursorRow, 1);
}

TEST(Console, MoveOffTheScreenLeavesTheCursor) {
  ConsoleFixture f;
  f.con().MoveCursor(10, 5);
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}}) {
    f.con().MoveCursor(column, row);
    EXPECT_EQ(f.screen().cursorColumn, 10) << column << "," << row;
    EXPECT_EQ(f.screen().cursorRow, 5) << column << "," << row;
  }
}

TEST(Console, WritingColumn80WrapsAndOnRow25Scrolls) {
  ConsoleFixture f;
  f.con().MoveCursor(79, 1);
  f.con().WriteText("xyz");
  EXPECT_TRUE(CellsAre(f.screen(), 79, 1, "xy"));
  EXPECT_TRUE(CellsAre(f.screen(), 1, 2, "z"));

  f.con().MoveCursor(1, 3);
  f.con().WriteText("row3");
  f.con().SetBackground(2);
  f.con().MoveCursor(80, 25);
  f.con().WriteChar('!');  // the last cell: the screen scrolls at once
  EXPECT_TRUE(CellsAre(f.screen(), 1, 2, "row3"));
  EXPECT_TRUE(CellsAre(f.screen(), 80, 24, "!"));
  EXPECT_TRUE(testing::AttrsAre(f.screen(), 1, 25, 80, 25, 0x27));  // new row in current colours
  EXPECT_EQ(f.screen().cursorColumn, 1);
  EXPECT_EQ(f.screen().cursorRow, 25);
}

TEST(Console, LineEndFromRow25Scrolls) {
  ConsoleFixture f;
  f.con().WriteText("top");
  f.con().MoveCursor(1, 25);
  f.con().WriteText("bottom");
  f.con().WriteLineEnd();
  EXPECT_TRUE(CellsAre(f.screen(), 1, 24, "bottom"));
  EXPECT_TRUE(CellsAre(f.screen(), 1, 1, "   "));
  EXPECT_EQ(f.screen().cursorRow, 25);
  EXPECT_EQ(f.screen().cursorColumn, 1);
}

TEST(Console, IntegerFieldRightAlignsAndNeverCuts) {
  const struct {
    int32_t value;
    int width;
    const char* shown;
  } cases[] = {
      {10000, 6, " 10000"},  {1, 6, "     1"}, {-42, 5, "  -42"},
      {123456, 3, "123456"}, {7, 0, "7"},      {-2147483647 - 1, 0, "-2147483648"},
      {0, 1, "0"},
  };
  for (const auto& c : cases) {
    ConsoleFixture f;
    f.con().WriteInt(c.value, c.width);
    EXPECT_TRUE(CellsAre(f.screen(), 1, 1, std::string(c.shown) + " "))
        << c.value << " width " << c.width;
  }
}

TEST(Console, CursorShapeHidesWithStart255) {
  ConsoleFixture f;
  EXPECT_TRUE(f.screen().CursorVisible());
  f.con().SetCursorShape(255, 0);
  EXPECT_FALSE(f.screen().CursorVisible());
  f.con().SetCursorShape(6, 7);
  EXPECT_TRUE(f.screen().CursorVisible());
  EXPECT_EQ(f.screen().cursorStart, 6);
  EXPECT_EQ(f.screen().cursorEnd, 7);
}

TEST(Console, KeyWithoutCharacterArrivesAsZeroThenScanCode) {
  ConsoleFixture f("<Down>x<F10>");
  EXPECT_EQ(f.con().ReadKey(), 0);
  EXPECT_TRUE(f.con().KeyWaiting());  // the scan code waits, nothing consumed
  EXPECT_TRUE(f.con().KeyWaiting());
  EXPECT_EQ(f.con().ReadKey(), 80);
  EXPECT_EQ(f.con().ReadKey(), 'x');
  EXPECT_EQ(f.con().ReadKey(), 0);
  EXPECT_EQ(f.con().ReadKey(), 68);
}

TEST(Console, PollsFindScriptedKeysOnlyAfterTheirCount) {
  ConsoleFixture f("<after 2>a");
  EXPECT_FALSE(f.con().KeyWaiting());
  EXPECT_FALSE(f.con().KeyWaiting());
  EXPECT_TRUE(f.con().KeyWaiting());
  EXPECT_TRUE(f.con().KeyWaiting());
  EXPECT_EQ(f.con().ReadKey(), 'a');
  EXPECT_FALSE(f.con().KeyWaiting());
}

// The search writes its progress line through the console's quick path for texts that end before
// column 80: it must read as writing the characters one at a time, wrap and scroll included.
TEST(ConsoleWriteText, ReadsAsWritingEachCharacterInTurn) {
  const std::string text = "0123456789 = abcdefghijklmnopqrstuvwxyz";
  for (int row : {1, 25}) {
    for (int column = 55; column <= 80; ++column) {
      for (std::size_t length = 0; length <= 24; ++length) {
        for (int colour : {7, 30}) {
          testing::ConsoleFixture whole, single;
          for (Console* con : {&whole.con(), &single.con()}) {
            con->SetTextColor(colour);
            con->SetBackground(1);
            con->MoveCursor(column, row);
          }
          whole.con().WriteText(std::string_view(text).substr(0, length));
          for (char c : text.substr(0, length)) single.con().WriteChar(c);
          ASSERT_EQ(whole.screen(), single.screen())
              << "row " << row << ", column " << column << ", " << length << " characters";
        }
      }
    }
  }
}

}  // namespace
}  // namespace vampires
