// The console's line input: echo, editing keys, the previous-line template, limits.
#include <gtest/gtest.h>

#include <string>

#include "common/console.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;

struct LineCase {
  const char* name;
  const char* keys;       // the first line typed (and, after a <Enter>, maybe a second)
  std::size_t maxLength;  // for the last line read
  int lines;              // how many lines to read
  std::string result;     // what the last read returns
  std::string echo;       // what the last line shows from column 1 of its row
};

TEST(LineInput, EditingKeys) {
  const LineCase cases[] = {
      {"plain", "abc<Enter>", 50, 1, "abc", "abc "},
      {"backspace", "abc<BS>d<Enter>", 50, 1, "abd", "abd "},
      {"ctrl-s erases too", "abc<Ctrl-S><Ctrl-S>x<Enter>", 50, 1, "ax", "ax  "},
      {"backspace on empty", "<BS>a<Enter>", 50, 1, "a", "a "},
      {"esc erases all", "abc<Esc>de<Enter>", 50, 1, "de", "de  "},
      {"ctrl-a erases all", "abc<Ctrl-A>z<Enter>", 50, 1, "z", "z   "},
      {"control characters ignored", "a<Tab>b<Ctrl-B><Ctrl-Z>c<Enter>", 50, 1, "abc", "abc "},
      {"keys without a character type nothing", "a<Left><Up><F1>b<Enter>", 50, 1, "ab", "ab "},
      {"cut to the maximum", "123456789<Enter>", 4, 1, "1234", "123456789"},
      {"maximum 0 discards", "hello<Enter>", 0, 1, "", "hello"},
      {"ctrl-d brings back one character", "hello<Enter><Ctrl-D><Ctrl-D><Enter>", 50, 2, "he",
       "he   "},
      {"ctrl-f brings back the rest", "hello<Enter>h<Ctrl-F><Enter>", 50, 2, "hello", "hello"},
      {"ctrl-d past the end does nothing", "ab<Enter>ab<Ctrl-D><Enter>", 50, 2, "ab", "ab "},
      {"ctrl-f over a changed start", "hello<Enter>J<Ctrl-F><Enter>", 50, 2, "Jello", "Jello"},
  };
  for (const LineCase& c : cases) {
    ConsoleFixture f(c.keys);
    std::string result;
    for (int i = 0; i < c.lines; ++i) {
      f.con().MoveCursor(1, 10 + i);
      result = f.con().ReadLine(i + 1 == c.lines ? c.maxLength : 126);
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_TRUE(CellsAre(f.screen(), 1, 9 + c.lines, c.echo)) << c.name;
    // Enter echoes a line end.
    EXPECT_EQ(f.screen().cursorColumn, 1) << c.name;
    EXPECT_EQ(f.screen().cursorRow, 10 + c.lines) << c.name;
  }
}

TEST(LineInput, EchoesInTheCurrentColours) {
  ConsoleFixture f("ok<Enter>");
  f.con().SetTextColor(14);
  f.con().SetBackground(1);
  f.con().MoveCursor(9, 6);
  f.con().ReadLine(50);
  EXPECT_TRUE(CellsAre(f.screen(), 9, 6, "ok", 0x1E));
}

TEST(LineInput, HoldsAt126Characters) {
  const std::string typed(130, 'x');
  ConsoleFixture f(typed + "<Enter>");
  const std::string line = f.con().ReadLine(200);
  EXPECT_EQ(line.size(), 126u);
  // 126 echoed cells: row 1 whole, 46 cells of row 2, nothing beyond.
  EXPECT_TRUE(CellsAre(f.screen(), 1, 2, std::string(46, 'x') + " "));
}

TEST(LineInput, TheTemplateKeepsAllOf126Characters) {
  const std::string first(100, 'a');
  ConsoleFixture f(first + "<Enter><Ctrl-F><Enter>");
  f.con().ReadLine(10);
  EXPECT_EQ(f.con().ReadLine(126), first);
}

TEST(LineInput, ErasingGoesBackOverTheRowBreak) {
  ConsoleFixture f("abc<BS><BS>Z<Enter>");
  f.con().MoveCursor(79, 3);
  EXPECT_EQ(f.con().ReadLine(50), "aZ");
  EXPECT_TRUE(CellsAre(f.screen(), 79, 3, "aZ"));
  EXPECT_TRUE(CellsAre(f.screen(), 1, 4, " "));
}

TEST(LineInput, ErasingAfterAScrollGoesBackToTheRowAbove) {
  ConsoleFixture f("abc<BS>d<Enter>");
  f.con().MoveCursor(79, 25);
  EXPECT_EQ(f.con().ReadLine(50), "abd");
  // "ab" filled row 25, which scrolled to row 24; "c" stood on the new row 25, then the line end
  // scrolled once more.
  EXPECT_TRUE(CellsAre(f.screen(), 79, 23, "ab"));
  EXPECT_TRUE(CellsAre(f.screen(), 1, 24, "d "));
}

}  // namespace
}  // namespace vampires
