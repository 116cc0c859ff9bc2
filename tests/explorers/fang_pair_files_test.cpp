// The fang-pair readers: explore6's fixed 148 reads and paged listing, explore8's pair count.
#include "explorers/fang_pair_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "explorers/attractor_plot.hpp"
#include "explorers/explorer_programs.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;
using testing::kBlueOnGrey;
using testing::kYellowOnGrey;
using testing::RunScripted;
using testing::ScopedWorkDir;

// `count` pairs, pair k being (100 + k, 900 - k), one a line.
std::string Pairs(int count, const char* lineEnd = "\n") {
  std::string text;
  // Pair 1 is "101 899". From k = 901 on the second number is negative: Pairs(3500) ends in "3600
  // -2600", so the reader has to take a minus sign.
  for (int k = 1; k <= count; ++k)
    text += std::to_string(100 + k) + " " + std::to_string(900 - k) + lineEnd;
  return text;
}

// The listing's text for entry k, with the number right-aligned in five places before ". ". k may
// have at most five digits, since 5 - number.size() is unsigned and would wrap for more. With
// three-digit fangs and a six-digit product the text is 25 wide, a full listing column.
std::string Entry(int k, int a, int b) {
  std::string number = std::to_string(k);
  return std::string(5 - number.size(), ' ') + number + ". " + std::to_string(a) + " x " +
         std::to_string(b) + " = " + std::to_string(a * b);
}

// explore6: menu, P, three listing pages, the plot, back to the menu and out.
testing::ScriptedResult RunExplore6Plot() {
  // P picks the plot, a, b and c leave the three listing pages, d leaves the plot, Q picks the
  // credits and x leaves them. The pages are therefore screens[1] to screens[3], and the plot is
  // screens[4].
  return RunScripted(RunExplore6,
                     "Pabcd"
                     "Qx");
}

TEST(SixDigitListingTest, ThreePagesOf57_57And34WithTheHeaderOnEach) {
  ScopedWorkDir dir;
  dir.Write("vamp6gph.dat", Pairs(200));  // only the first 148 are read
  const auto result = RunExplore6Plot();
  ASSERT_EQ(result.status, 0);
  ASSERT_GE(result.screens.size(), 5u);
  const int firstOnPage[3] = {1, 58, 115};
  for (int page = 0; page < 3; ++page) {
    const TextScreen& s = result.screens[1 + page].text;
    SCOPED_TRACE("page " + std::to_string(page + 1));
    EXPECT_TRUE(CellsAre(s, 1, 1, "Reading file : vamp6gph.dat", kBlueOnGrey));
    EXPECT_TRUE(CellsAre(s, 1, 2, std::string(80, ' '), kBlueOnGrey));
    EXPECT_TRUE(CellsAre(s, 1, 3, std::string(80, ' '), kBlueOnGrey));
    EXPECT_TRUE(CellsAre(s, 65, 25, "<Enter>", kBlueOnGrey));
    const int entries = page < 2 ? 57 : 34;
    // All 57 places are visited on the last page too: its 23 unused ones must be blank, which
    // would expose a 149th pair taken from the 200 in the file.
    for (int i = 0; i < 57; ++i) {
      // Entries run down 19 rows before moving 25 columns right: i = 20 stands at column 26, row
      // 5.
      const int column = 1 + 25 * (i / 19);
      const int row = 4 + i % 19;
      const int k = firstOnPage[page] + i;
      if (i < entries)
        EXPECT_TRUE(CellsAre(s, column, row, Entry(k, 100 + k, 900 - k), kBlueOnGrey));
      else EXPECT_TRUE(CellsAre(s, column, row, std::string(25, ' '), kBlueOnGrey));
    }
  }
  EXPECT_TRUE(result.screens[4].graphics);
}

TEST(SixDigitListingTest, FewerThan148PairsListZerosAndSplitLinesDoNotMatter) {
  ScopedWorkDir dir;
  // 140 pairs, two to a line with the fangs of a pair on different lines.
  std::string text;
  // An odd k breaks the line inside its pair, an even k keeps its pair on one line, and a blank
  // follows both: "101\r\n899 102 898 103\r\n897 ".
  for (int k = 1; k <= 140; ++k)
    text += std::to_string(100 + k) + (k % 2 ? "\r\n" : " ") + std::to_string(900 - k) + " ";
  dir.Write("vamp6gph.dat", text);
  const auto result = RunExplore6Plot();
  ASSERT_EQ(result.status, 0);
  const TextScreen& third = result.screens[3].text;
  EXPECT_TRUE(CellsAre(third, 26, 10, Entry(140, 240, 760)));  // entry 134 stands in row 4
  // Entries 141 to 148 fill rows 11 to 18. The four blanks widen the check to 20 cells, so a
  // product longer than "0" would show.
  for (int k = 141; k <= 148; ++k)
    EXPECT_TRUE(CellsAre(third, 26, 4 + (k - 134), Entry(k, 0, 0) + "    "));
}

TEST(SixDigitListingTest, MissingFileStopsWithCode2BelowTheHeader) {
  ScopedWorkDir dir;
  const auto result = RunScripted(RunExplore6, "P");
  EXPECT_EQ(result.status, 2);
  const TextScreen& s = result.lastText();
  EXPECT_TRUE(CellsAre(s, 1, 1, "Reading file : vamp6gph.dat"));
  EXPECT_EQ(s.RowText(2).rfind("Runtime error 2 at ", 0), 0u) << s.RowText(2);
  EXPECT_FALSE(result.last().graphics);
}

// The pair count and table after one read of "vamp8gph.dat" holding `content`.
EightDigitPairs ReadEight(const std::string& content) {
  ScopedWorkDir dir;
  dir.Write("vamp8gph.dat", content);
  ConsoleFixture fixture;
  TextFile file(fixture.con(), "vamp8gph.dat");
  EightDigitPairs pairs;
  ReadEightDigitPairs(fixture.con(), file, pairs);
  // Checked while `file` is still alive, so the reader has closed it and not the destructor.
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(CellsAre(fixture.screen(), 1, 1, "Reading file : vamp8gph.dat"));
  return pairs;
}

TEST(EightDigitReaderTest, CountsThePairsInTheFileWhateverFollowsTheLastNumber) {
  // Two numbers in succession make a pair, whatever line ends lie between them, and code 26 ends
  // the data: with two pairs before it and three after, the count is 2.
  const struct {
    const char* name;
    std::string content;
    int count;
  } cases[] = {
      {"final line end", Pairs(5), 5},
      {"no final line end", Pairs(4) + "105 895", 5},
      {"CR LF line ends", Pairs(5, "\r\n"), 5},
      {"line end, then code 26", Pairs(5) + "\x1a", 5},
      {"code 26 straight after the last number", Pairs(4) + "105 895\x1a", 5},
      {"code 26 ends the data early", Pairs(2) + "\x1a" + Pairs(3), 2},
      {"many separators after the end", Pairs(5) + "\n\n  \t\r\n", 5},
      {"empty", "", 0},
      {"only a line end", "\n", 0},
      {"four numbers on one line", "101 899 102 898\n", 2},
      {"four numbers on four lines", "101\n899\n102\n898\n", 2},
      {"3500 pairs fill every slot", Pairs(3500), 3500},
  };
  for (const auto& c : cases) {
    const EightDigitPairs pairs = ReadEight(c.content);
    EXPECT_EQ(pairs.pairCount, c.count) << c.name;
    for (int k = 1; k <= pairs.pairCount && k <= 5; ++k) {
      EXPECT_EQ(pairs.table.firstFangs[k], 100 + k) << c.name << " slot " << k;
      EXPECT_EQ(pairs.table.secondFangs[k], 900 - k) << c.name << " slot " << k;
    }
  }
  const EightDigitPairs full = ReadEight(Pairs(3500));
  EXPECT_EQ(full.table.firstFangs[3500], 3600);
  EXPECT_EQ(full.table.secondFangs[3500], 900 - 3500);
}

TEST(EightDigitReaderTest, A3501stPairIsTheRangeErrorBeforeAnythingIsDrawn) {
  ScopedWorkDir dir;
  dir.Write("vamp8gph.dat", Pairs(3501));
  const auto result = RunScripted(RunExplore8, "P");
  EXPECT_EQ(result.status, 201);
  // Still in text mode, so the error came before the switch to graphics.
  EXPECT_FALSE(result.last().graphics);
  EXPECT_NE(result.lastText().RowText(2).find("Runtime error 201 at "), std::string::npos)
      << result.lastText().RowText(2);
}

TEST(EightDigitReaderTest, MissingFileSaysSoOverTheMenuAndKeepsTheLastRead) {
  ScopedWorkDir dir;
  // P meets the missing file, a answers the message, b leaves the plot that follows all the same,
  // and Q and x go out through the credits.
  const auto missing = RunScripted(RunExplore8, "PabQx");
  ASSERT_EQ(missing.status, 0);
  const TextScreen& message = missing.screens[1].text;
  EXPECT_TRUE(CellsAre(message, 24, 18, " The data file \"vamp8gph.dat\" is not found  <Enter>",
                       kYellowOnGrey));
  EXPECT_EQ(message.cursorColumn, 1);
  EXPECT_EQ(message.cursorRow, 19);
  EXPECT_TRUE(CellsAre(message, 25, 14, "S"));  // the menu stays under the message
  ASSERT_TRUE(missing.screens[2].graphics);

  // Removed between two picks: the second plot draws the pairs of the first read.
  dir.Write("vamp8gph.dat", "1034 9851\n1875 3750\n");
  const auto twice = RunScripted(
      [](Console& con) {
        // One plot object serves both runs, and the pairs live in it; a new object would not have
        // them once the file is gone. The keys a, b and c leave the first plot, the message and
        // the second plot.
        Explore8Plot plot(con);
        plot.Run(con);
        std::filesystem::remove("vamp8gph.dat");
        plot.Run(con);
        EXPECT_EQ(plot.pairs().pairCount, 2);
      },
      "abc");
  ASSERT_EQ(twice.screens.size(), 4u);  // plot, message, plot, end
  ASSERT_TRUE(twice.screens[0].graphics);
  EXPECT_TRUE(CellsAre(twice.screens[1].text, 24, 18, " The data file \"vamp8gph.dat\""));
  ASSERT_TRUE(twice.screens[2].graphics);
  // The comparison below would also hold for two empty plots, so one drawn pixel is required
  // first.
  EXPECT_EQ(twice.screens[2].framebuffer->At(87, 7), 14);
  EXPECT_EQ(*twice.screens[2].framebuffer, *twice.screens[0].framebuffer);
}

}  // namespace
}  // namespace vampires
