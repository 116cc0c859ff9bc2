/*
 * Drives the entry screen with scripted keys and checks the screens recorded at the blocking reads
 * as well as the final one. DrawEntryScreen comes first, since it lays out the screen on which
 * ReadNumbers then prompts, and both work on the same LongmulState. Accepted entries end up in its
 * digit arrays, while refused ones must leave those arrays alone. Quitting surfaces as a
 * ProgramEnd exception when ReadNumbers is called directly, and as a status and a count of unread
 * keys when RunLoop goes through RunScripted.
 */
#include "longmul/entry_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "longmul/run_loop.hpp"
#include "tests/longmul/longmul_digits.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;
using testing::Digits;
using testing::kGreyOnBlue;
using testing::kWhiteOnBlue;
using testing::Repeat;
using testing::RunScripted;
using testing::Text;

// Ends any run that goes astray instead of letting the cycles spin for ever.
constexpr std::string_view kSafety = "<after 100000><Break>";

// The safety suffix adds one key, Break, to the script. A run that ends as planned therefore
// leaves exactly one key unread.
std::string Keys(std::string_view keys) { return std::string(keys) + std::string(kSafety); }

TEST(EntryScreen, DrawsTheFixedTextsAndTheFrame) {
  ConsoleFixture f;
  LongmulState st;
  // The cursor shape is changed before drawing, so that the visibility check at the end tests what
  // DrawEntryScreen does about the cursor and not the fixture's starting shape.
  f.con().SetCursorShape(255, 0);
  DrawEntryScreen(f.con(), st);
  const TextScreen& s = f.screen();
  const struct {
    int column, row;
    const char* text;
    int attr;
  } texts[] = {
      {2, 2, "Dravolin", kWhiteOnBlue},
      {1, 3, " with Numeric Display", kWhiteOnBlue},
      {2, 4, "[ 18 ] Digits", kWhiteOnBlue},
      {2, 16, "To demonstrate finding a vampire", kGreyOnBlue},
      {2, 17, "number enter these values:", kGreyOnBlue},
      {2, 19, "Num1 : 987654321987654321", kGreyOnBlue},
      {2, 20, "Num2 : 987654321990754300", kGreyOnBlue},
      {2, 24, "<Esc> to restart 'Q' to quit", kGreyOnBlue},
      {53, 3, "x", kWhiteOnBlue},
      {55, 4, "------------------", kWhiteOnBlue},
  };
  for (const auto& t : texts) EXPECT_TRUE(CellsAre(s, t.column, t.row, t.text, t.attr));
  // The 18-digit number field covers columns 55 to 72, so columns 54 and 73 are its blank
  // neighbours.
  EXPECT_TRUE(CellsAre(s, 54, 3, " "));
  EXPECT_TRUE(CellsAre(s, 73, 4, " "));
  // The attribute is checked for cells without text too. The grey hints begin below this area, at
  // row 16.
  EXPECT_TRUE(testing::AttrsAre(s, 1, 1, 80, 15, kWhiteOnBlue));
  EXPECT_EQ(st.Dashes18, Repeat('-', 18));
  EXPECT_EQ(st.Dashes36, Repeat('-', 36));
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(f.con().TextAttr(), kWhiteOnBlue);
}

TEST(EntryScreen, RedrawingRebuildsTheDashesRatherThanGrowingThem) {
  ConsoleFixture f;
  LongmulState st;
  DrawEntryScreen(f.con(), st);
  // The second call reuses the same state, so dashes appended to the old string would give 72
  // instead of 36.
  DrawEntryScreen(f.con(), st);
  EXPECT_EQ(st.Dashes36, Repeat('-', 36));
}

// Runs DrawEntryScreen and ReadNumbers on `keys`; returns the fixture for its screens.
struct EntryRun {
  // Both steps run inside the constructor, so the keys must contain an accepted pair. If they run
  // out or quit the program, ProgramEnd leaves the constructor and the test has no EntryRun to
  // look at.
  explicit EntryRun(std::string_view keys) : f(keys) {
    DrawEntryScreen(f.con(), st);
    ReadNumbers(f.con(), st);
  }
  ConsoleFixture f;
  LongmulState st;
};

TEST(ReadNumbers, TakesEighteenDigitsLeadingZerosIncluded) {
  EntryRun run("000000000000000001<Enter>987654321990754300<Enter>");
  EXPECT_EQ(Text(run.st.Arith.Num1), "000000000000000001");
  EXPECT_EQ(Text(run.st.Arith.Num2), "987654321990754300");
  EXPECT_EQ(Text(run.st.Arith.One), "000000000000000001");
  const TextScreen& s = run.f.screen();
  // The text includes the blanks after the digits, so anything left over to the right of the entry
  // would fail the check.
  EXPECT_TRUE(CellsAre(s, 2, 6, "Num1 : 000000000000000001                         "));
  EXPECT_TRUE(CellsAre(s, 2, 7, "Num2 : 987654321990754300                         "));
}

TEST(ReadNumbers, AsksForBothNumbersOverThePlaceholders) {
  ConsoleFixture f("1<Enter>");
  LongmulState st;
  DrawEntryScreen(f.con(), st);
  EXPECT_THROW(ReadNumbers(f.con(), st), ProgramEnd);  // the keys run out at Num2
  const auto& screens = f.frontend().screens();
  // One screen is recorded for the read of 1, one for Enter, and one for the read at Num2 that
  // finds no key.
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_TRUE(CellsAre(screens[0].text, 2, 6, "Num1 : ..................", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(screens[0].text, 2, 7, "Num2 : ..................", kWhiteOnBlue));
  // The label starts in column 2 and is 7 characters long, which puts the first digit in column 9.
  EXPECT_EQ(screens[0].text.cursorColumn, 9);
  EXPECT_EQ(screens[0].text.cursorRow, 6);
  EXPECT_EQ(screens[2].text.cursorColumn, 9);
  EXPECT_EQ(screens[2].text.cursorRow, 7);
}

// Each pair of entries is refused with its message; after Enter both are asked for again and a
// good pair is then taken.
TEST(ReadNumbers, RefusesWrongSizesAndNonDigitsAndAsksForBothAgain) {
  const std::string good1 = "987654321987654321", good2 = "987654321990754300";
  constexpr const char* kSize = "ERROR in size of number entered! <Enter>";
  constexpr const char* kDigit = "ERROR: digits 0 to 9 only! <Enter>";
  // Only a lone q or Q quits, so "quit", " q", "q " and "Q1" are treated as entries of the wrong
  // size. The entry with a minus sign is 18 characters long, so it passes the size test and is
  // refused for its first character.
  const struct {
    std::string first, second;
    const char* message;
  } cases[] = {
      {Repeat('1', 17), good2, kSize},
      {good1, Repeat('2', 19), kSize},
      {good1, Repeat('3', 60), kSize},  // cut to 50 characters
      {"", good2, kSize},
      {"quit", good2, kSize},
      {good1, " q", kSize},
      {"q ", good2, kSize},
      {Repeat('4', 17), "Q1", kSize},
      {Repeat('1', 17) + "x", good2, kDigit},
      {good1, Repeat(' ', 18), kDigit},
      {good1, "-98765432199075430", kDigit},
      {Repeat('5', 17) + "z", Repeat('6', 19), kSize},  // the size test comes first
  };
  for (const auto& c : cases) {
    // The letters a and b are typed while the message is showing and must have no effect, since
    // only Enter dismisses it. The good pair after them lets ReadNumbers return.
    const std::string keys =
        c.first + "<Enter>" + c.second + "<Enter>ab<Enter>" + good1 + "<Enter>" + good2 + "<Enter>";
    EntryRun run(keys);
    const auto& screens = run.f.frontend().screens();
    // One read per character typed and one for each Enter.
    const std::size_t atMessage = std::min<std::size_t>(c.first.size(), 126) + 1 +
                                  std::min<std::size_t>(c.second.size(), 126) + 1;
    // For 17 and 18 characters the entries take 17 + 1 + 18 + 1 = 37 reads, so screens[37] shows
    // the message. The reads of a, b and Enter are 37 to 39, and the new Num1 prompt is 40. The
    // assertion guards these indexes.
    ASSERT_GT(screens.size(), atMessage + 3) << c.first << " / " << c.second;
    const TextScreen& message = screens[atMessage].text;
    EXPECT_TRUE(CellsAre(message, 2, 10, c.message, kWhiteOnBlue)) << c.first << " / " << c.second;
    const TextScreen& again = screens[atMessage + 3].text;  // the new attempt's first read
    // Forty blanks cover the longer of the two messages, which is exactly 40 characters.
    EXPECT_TRUE(CellsAre(again, 2, 10, Repeat(' ', 40))) << c.first << " / " << c.second;
    EXPECT_TRUE(CellsAre(again, 2, 6, "Num1 : .................."));
    EXPECT_TRUE(CellsAre(again, 2, 7, "Num2 : .................."));
    EXPECT_EQ(Text(run.st.Arith.Num1), good1);
    EXPECT_EQ(Text(run.st.Arith.Num2), good2);
  }
}

TEST(ReadNumbers, ARefusedAttemptLeavesTheNumbersAsTheyWere) {
  // The first entry has the right size but ends in x, while the second is valid. Num2 must still
  // keep its old value, because nothing may be stored unless both entries pass. Enter then
  // dismisses the message, q quits at the new prompt, and x is the key for the credits.
  ConsoleFixture f("12345678901234567x<Enter>" + Repeat('1', 18) + "<Enter><Enter>q<Enter>x");
  LongmulState st;
  st.Arith.Num1 = Digits("987654321987654321");
  st.Arith.Num2 = Digits("123123123123123123");
  DrawEntryScreen(f.con(), st);
  try {
    ReadNumbers(f.con(), st);
    ADD_FAILURE() << "q should have ended the program";
  } catch (const ProgramEnd& end) {
    // ProgramEnd is the expected way out, and its status 0 marks a normal quit.
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(Text(st.Arith.Num1), "987654321987654321");
  EXPECT_EQ(Text(st.Arith.Num2), "123123123123123123");
}

TEST(ReadNumbers, QOrCapitalQAsEitherEntryQuitsThroughTheCredits) {
  // Each script ends with one key beyond the quitting entry, which the credits screen consumes.
  const char* scripts[] = {
      "q<Enter>x",  // Num2 is not asked for
      "Q<Enter>x",
      "12345678901234567<Enter>q<Enter>x",  // sizes are tested only after both entries
      "987654321987654321<Enter>Q<Enter><Enter>",
  };
  for (const char* keys : scripts) {
    const auto result = RunScripted(RunLoop, Keys(keys));
    EXPECT_EQ(result.status, 0) << keys;
    // A higher count would mean that the program ended before taking the key at the credits.
    EXPECT_EQ(result.keysLeft, 1u) << keys << ": only the safety key is left";
    EXPECT_TRUE(CellsAre(result.lastText(), 25, 11, "Dravolin")) << keys;
  }
}

TEST(Credits, ShowsTheCreditsWaitsForAnyKeyAndEndsWithStatusZero) {
  // No safety suffix is added here, so that z is the last key and keysLeft can be compared with 0.
  const auto result = RunScripted(RunLoop, "q<Enter>z");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.keysLeft, 0u);
  // The last recorded screen is the state at the end of the run, so the one before it belongs to
  // the credits' wait for a key.
  const TextScreen& credits = result.screens[result.screens.size() - 2].text;
  const struct {
    int column, row;
    const char* text;
  } texts[] = {
      {25, 11, "Dravolin"},
      {25, 12, " with Numeric Display - 18 Digits "},
      {25, 15, "Program by: The vampire number explorers"},
      {37, 16, "Free teaching software"},
      {37, 17, "Source code comes with the program"},
      {37, 18, "Runs in an 80 x 25 terminal"},
      {37, 19, "Questions: see the README file"},
      {37, 20, "visit"},
      {37, 21, "oeis.org/A014575"},
      {70, 24, "<Enter>"},
  };
  for (const auto& t : texts) EXPECT_TRUE(CellsAre(credits, t.column, t.row, t.text, kWhiteOnBlue));
  // These rows lie above, between and below the credit lines and must be blank across the full
  // width.
  for (int row : {1, 10, 13, 14, 22, 23, 25})
    EXPECT_TRUE(CellsAre(credits, 1, row, Repeat(' ', 80), kWhiteOnBlue)) << "row " << row;
  EXPECT_TRUE(result.lastText().CursorVisible());
}

}  // namespace
}  // namespace vampires
