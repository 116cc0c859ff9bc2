// The menu explorers' shell: menu and credits screens cell by cell, and the menu loop's keys.
#include "explorers/shell.hpp"

#include <gtest/gtest.h>

#include <string>

#include "explorers/explorer_programs.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::AttrsAre;
using testing::CellsAre;
using testing::kBlueOnBlack;
using testing::kBlueOnBlue;
using testing::kBlueOnGrey;
using testing::kGreyOnBlue;
using testing::kWhiteOnBlue;
using testing::kWhiteOnGrey;
using testing::RunScripted;

// Checks the menu screen of `settings` cell by cell.
void ExpectMenu(const TextScreen& s, const ExplorerSettings& settings) {
  // The box spans columns 12 to 66 and rows 3 to 7. Its shadow is the same rectangle moved one
  // right and one down, seen where the box does not cover it; hence column 67 starts at row 4 and
  // row 8 at column 13.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool box = row >= 3 && row <= 7 && column >= 12 && column <= 66;
      const bool shadow =
          (column == 67 && row >= 4 && row <= 7) || (row == 8 && column >= 13 && column <= 67);
      // Exactly eight columns, 29 to 36, count as title, so a menuTitle of another length would
      // fail here.
      const bool title = row == 5 && column >= 29 && column < 29 + 8;
      const int column0 = settings.entryColumn;
      int entry = -1;
      for (int i = 0; i < 3; ++i)
        if (row == 14 + 3 * i && column >= column0 &&
            column < column0 + static_cast<int>(settings.entries[i].size()))
          entry = i;
      // The order matters: the title lies inside the box and must be tested before it. Only the
      // first letter of an entry is white; the rest keeps the background's colours.
      int attr = kBlueOnGrey;
      if (title) attr = kWhiteOnBlue;
      else if (box) attr = kBlueOnBlue;
      else if (shadow) attr = kBlueOnBlack;
      else if (entry >= 0 && column == column0) attr = kWhiteOnGrey;
      ASSERT_EQ(s.At(column, row).attr, attr) << "cell (" << column << "," << row << ")";
      // Box, shadow and background are coloured blanks. The characters of the title and the
      // entries are compared after the loop.
      if (entry < 0 && !title) {
        ASSERT_EQ(s.At(column, row).ch, ' ') << column << "," << row;
      }
    }
  }
  EXPECT_TRUE(CellsAre(s, 29, 5, settings.menuTitle));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(CellsAre(s, settings.entryColumn, 14 + 3 * i, settings.entries[i]));
  EXPECT_FALSE(s.CursorVisible());
}

// Checks the credits screen for a box of `width`.
void ExpectCredits(const TextScreen& s, const ExplorerSettings& settings) {
  // The box starts in column 32, so its last column is 31 + width; a width of 40 would end it in
  // column 71.
  const int right = 31 + settings.creditsWidth;
  EXPECT_TRUE(AttrsAre(s, 1, 1, 80, 5, kBlueOnGrey));
  // Only the five columns left of the text are checked here, as the text itself is grey on blue.
  EXPECT_TRUE(AttrsAre(s, 32, 6, 36, 21, kBlueOnBlue));
  EXPECT_TRUE(AttrsAre(s, right + 1, 7, right + 1, 21, kBlueOnBlack));
  EXPECT_TRUE(AttrsAre(s, 33, 22, right + 1, 22, kBlueOnBlack));
  EXPECT_TRUE(AttrsAre(s, right + 2, 6, 80, 21, kBlueOnGrey));
  EXPECT_EQ(s.At(right + 1, 6).attr, kBlueOnGrey);  // the corner next to the top row is not written
  EXPECT_EQ(s.At(32, 22).attr, kBlueOnGrey);        // nor the one below the left column
  const int rows[] = {13, 14, 15, 16, 17, 20};
  for (int i = 0; i < 6; ++i) {
    const std::string_view line = settings.makerCredits[i];
    // A line starts in column 37, so one of n characters ends in column 36 + n.
    EXPECT_LE(37 + static_cast<int>(line.size()) - 1, right) << line;  // within the box
    EXPECT_TRUE(CellsAre(s, 37, rows[i], line, kGreyOnBlue));
  }
  EXPECT_TRUE(CellsAre(s, 37, 19, "visit:", kGreyOnBlue));
  EXPECT_TRUE(CellsAre(s, 70, 24, "<Enter>", kBlueOnGrey));
}

TEST(Shell, MenuScreensCellByCell) {
  const struct {
    void (*run)(Console&);
    const ExplorerSettings* settings;
  } programs[] = {{RunExplore6, &kExplore6Shell},
                  {RunExplore8, &kExplore8Shell},
                  {RunExplore10, &kExplore10Shell}};
  for (const auto& p : programs) {
    const auto result = RunScripted(p.run, "Q<Enter>");
    ASSERT_EQ(result.screens.size(), 3u);  // menu, credits, end
    SCOPED_TRACE(std::string(p.settings->menuTitle) + " " + std::string(p.settings->entries[0]));
    ExpectMenu(result.screens[0].text, *p.settings);
    ExpectCredits(result.screens[1].text, *p.settings);
    EXPECT_EQ(result.status, 0);
    // The menu hides the cursor, so a normal way out has to bring it back.
    EXPECT_TRUE(result.lastText().CursorVisible());
  }
}

TEST(Shell, MenuTextsOfEachProgram) {
  // ExpectMenu takes its texts from the settings and would follow a wrong one; the literals here
  // pin the texts themselves.
  const auto six = RunScripted(RunExplore6, "Q<Enter>").screens[0].text;
  EXPECT_TRUE(CellsAre(six, 29, 5, "Quorvane", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(six, 25, 14, "S", kWhiteOnGrey));
  EXPECT_TRUE(CellsAre(six, 26, 14, "earch for Six Digit Vampires.", kBlueOnGrey));
  EXPECT_TRUE(CellsAre(six, 25, 17, "Plot Graph - the Tallomere."));
  EXPECT_TRUE(CellsAre(six, 25, 20, "Quit"));
  const auto eight = RunScripted(RunExplore8, "Q<Enter>").screens[0].text;
  EXPECT_TRUE(CellsAre(eight, 25, 14, "Search for Eight Digit Vampires."));
  const auto ten = RunScripted(RunExplore10, "Q<Enter>").screens[0].text;
  EXPECT_TRUE(CellsAre(ten, 29, 5, "Selvanix", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(ten, 17, 14, "Display some Selvanix."));
  EXPECT_TRUE(CellsAre(ten, 17, 17, "Plot Graph - The Tallomere - All 108,625 numbers."));
  EXPECT_TRUE(CellsAre(ten, 17, 20, "Quit"));
}

// The menu loop with entries that only count their calls.
struct Counted {
  int first = 0;
  int plot = 0;
  testing::ScriptedResult result;
};

Counted RunCounted(const ExplorerSettings& settings, std::string_view keys) {
  Counted counted;
  counted.result = RunScripted(
      [&](Console& con) {
        // Both entries return without reading a key, so the whole script goes to the menu and the
        // credits, and the counts are complete when RunScripted returns.
        RunExplorer(con, settings, {[&] { ++counted.first; }, [&] { ++counted.plot; }});
      },
      keys);
  return counted;
}

TEST(Shell, KeysPickEntriesCaseInsensitively) {
  // S picks the first entry in explore6 and explore8, D in explore10; the other letter only
  // redraws. "DdSsPQ" therefore gives first = 2, not 4.
  const struct {
    const ExplorerSettings* settings;
    const char* keys;
    int first;
    int plot;
  } cases[] = {
      {&kExplore6Shell, "SsPpQ<Enter>", 2, 2},         {&kExplore6Shell, "q<Enter>", 0, 0},
      {&kExplore6Shell, "Dd<Enter> 7xQ<Enter>", 0, 0},  // other keys only redraw
      {&kExplore8Shell, "sPQ<Enter>", 1, 1},           {&kExplore10Shell, "DdSsPQ<Enter>", 2, 1},
      {&kExplore6Shell, "<Down>Q<Enter>", 0, 1},  // 0, then scan code 80: "P"
      {&kExplore6Shell, "<F1>Q<Enter>", 0, 0},    // 0, then 59: ";"
  };
  for (const auto& c : cases) {
    const Counted counted = RunCounted(*c.settings, c.keys);
    EXPECT_EQ(counted.first, c.first) << c.keys;
    EXPECT_EQ(counted.plot, c.plot) << c.keys;
    EXPECT_EQ(counted.result.status, 0) << c.keys;
    EXPECT_EQ(counted.result.keysLeft, 0u) << c.keys;
  }
}

TEST(Shell, EscQuitsLikeQ) {
  // The x leaves the credits, which accept a key other than <Enter> too.
  const Counted counted = RunCounted(kExplore6Shell, "<Esc>x");
  EXPECT_EQ(counted.result.status, 0);
  ASSERT_EQ(counted.result.screens.size(), 3u);
  ExpectCredits(counted.result.screens[1].text, kExplore6Shell);
}

TEST(Shell, EveryOtherKeyRedrawsTheMenu) {
  const Counted counted = RunCounted(kExplore6Shell, "<Enter> 5Q<Enter>");
  // The menu at each of the four menu reads, the credits, the end.
  ASSERT_EQ(counted.result.screens.size(), 6u);
  // These screens are seen just before <Enter>, the blank, 5 and Q are read, so the last three
  // each follow an ignored key.
  for (int i = 0; i < 4; ++i) ExpectMenu(counted.result.screens[i].text, kExplore6Shell);
}

TEST(Shell, TheMenuIsRedrawnHiddenCursorAfterAnEntryMessesUp) {
  const auto result = RunScripted(
      [](Console& con) {
        RunExplorer(con, kExplore6Shell,
                    {[&] {
                       // The entry changes the colours, the contents and the cursor shape, all of
                       // which the menu has to set again. It reads no key, so screens[1] is
                       // already the menu redrawn after it.
                       con.SetTextColor(14);
                       con.SetBackground(2);
                       con.ClearScreen();
                       con.SetCursorShape(6, 7);
                     },
                     [] {}});
      },
      "SQ<Enter>");
  ExpectMenu(result.screens[1].text, kExplore6Shell);
}

TEST(Shell, EntriesStartOnTheMenuWithHiddenCursorAndColours1On7) {
  TextScreen seen;
  uint8_t attr = 0;
  RunScripted(
      [&](Console& con) {
        RunExplorer(con, kExplore10Shell,
                    {[&] {
                       // Copied inside the entry, because the recorded screens are those at key
                       // reads and at the end, and this entry reads no key.
                       seen = con.screen();
                       attr = con.TextAttr();
                     },
                     [] {}});
      },
      "DQ<Enter>");
  ExpectMenu(seen, kExplore10Shell);
  EXPECT_EQ(attr, kBlueOnGrey);
}

TEST(Shell, CtrlBreakAtTheMenuEndsWith255WithoutCredits) {
  const Counted counted = RunCounted(kExplore8Shell, "<Break>");
  EXPECT_EQ(counted.result.status, 255);
  // A break skips the step that shows the cursor again after a normal quit. The ^C lands where the
  // menu stopped writing: "Quit" fills columns 25 to 28 of row 20.
  EXPECT_FALSE(counted.result.lastText().CursorVisible());
  EXPECT_TRUE(CellsAre(counted.result.lastText(), 29, 20, "^C"));  // after "Quit"
}

}  // namespace
}  // namespace vampires
