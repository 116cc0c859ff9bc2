// Whole runs of longmul18 through the scripted front-end.
#include <gtest/gtest.h>

#include <string>

#include "longmul/run_loop.hpp"
#include "tests/longmul/longmul_digits.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::kWhiteOnBlue;
using testing::kYellowOnBlue;
using testing::Repeat;
using testing::RunScripted;
using testing::ScriptedResult;

// kExample2 is the value typed, and a cycle adds one before it multiplies. Cycle 1 therefore works
// on a number ending in 301, and cycle 305 on the one ending in 605.
constexpr std::string_view kExample1 = "987654321987654321", kExample2 = "987654321990754300";
// Ends any run that goes astray instead of letting the cycles spin for ever.
constexpr std::string_view kSafety = "<after 1000000><Break>";

// An 18-digit number and its Enter make 19 keys, which is what AfterEntries relies on for its
// index 38.
std::string Entries(std::string_view num1, std::string_view num2) {
  return std::string(num1) + "<Enter>" + std::string(num2) + "<Enter>";
}

// A script that runs to its planned end leaves one key unread, the Break of the suffix.
ScriptedResult RunWithSafety(const std::string& keys) {
  return RunScripted(RunLoop, keys + std::string(kSafety));
}

// The screen of the first blocking read after two accepted 18-digit entries: 19 reads each.
const TextScreen& AfterEntries(const ScriptedResult& r) { return r.screens.at(38).text; }

TEST(Longmul18, TheWorkedExampleFindsItsFirstVampireAtCycle305) {
  // After the entries, Enter leaves the pause, q is found at the first poll after it, and the last
  // Enter closes the credits.
  const auto r = RunWithSafety(Entries(kExample1, kExample2) + "<Enter><after 0>q<Enter>");
  ASSERT_EQ(r.status, 0);
  // Cycles 1 to 304 are polled once each without a key, and the poll after the pause of cycle 305
  // finds q.
  EXPECT_EQ(r.polls, 305);
  // The 38 entry reads have indexes 0 to 37, the pause is 38, the credits 39 and the final screen
  // 40.
  ASSERT_EQ(r.screens.size(), 41u);  // the entries, the pause, the credits, the end
  const TextScreen& pause = AfterEntries(r);
  EXPECT_TRUE(CellsAre(pause, 55, 2, "987654321987654321", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(pause, 53, 3, "x 987654321990754605", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(pause, 55, 4, Repeat('-', 18), kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(pause, 37, 23, Repeat('-', 36), kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(pause, 37, 24, "975461059743955166447392312678898205", kWhiteOnBlue));
  EXPECT_TRUE(CellsAre(pause, 9, 8, "VAMPIRE !", kYellowOnBlue));
  EXPECT_TRUE(CellsAre(pause, 10, 9, "* 1 *", kYellowOnBlue));
  EXPECT_TRUE(CellsAre(pause, 20, 11, "<Enter>", kWhiteOnBlue));
  EXPECT_FALSE(pause.CursorVisible());
  // The entries stay where they were typed, the grid covering the placeholders' blank ends.
  EXPECT_TRUE(CellsAre(pause, 2, 6, "Num1 : 987654321987654321"));
  // The typed line keeps 300 at its end although the working copy of Num2 has moved on to 605.
  EXPECT_TRUE(CellsAre(pause, 2, 7, "Num2 : 987654321990754300"));
  EXPECT_TRUE(
      CellsAre(pause, 37, 5, Repeat(' ', 17) + "4938271609938271605"));  // 987654321987654321 x 5
  // q at the poll: the credits, and the cursor back for the user.
  EXPECT_TRUE(CellsAre(r.lastText(), 25, 11, "Dravolin"));
  EXPECT_TRUE(r.lastText().CursorVisible());
}

TEST(Longmul18, ZerosByNinesWrapToAPassAndTheNextCycleFails) {
  // The first cycle wraps Num2 to zero, so 36 zero digits face a product of 36 zeros and match. In
  // cycle 2 Num2 is 1, and that digit has no partner in the zero product. The key q waits for the
  // second poll so that this cycle runs.
  const auto r =
      RunWithSafety(Entries(Repeat('0', 18), Repeat('9', 18)) + "<Enter><after 1>q<Enter>");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.polls, 2);
  // Another pass would stop at a pause of its own and change the number of recorded screens.
  ASSERT_EQ(r.screens.size(), 41u) << "cycle 2 must not pass";
  const TextScreen& pause = AfterEntries(r);
  EXPECT_TRUE(CellsAre(pause, 55, 2, Repeat('0', 18)));
  EXPECT_TRUE(CellsAre(pause, 55, 3, Repeat('0', 18)));
  // Row 1 has its first digit column at 55, so the 18 columns before it stay blank even though the
  // digits are zeros.
  EXPECT_TRUE(CellsAre(pause, 37, 5, Repeat(' ', 18) + Repeat('0', 18)));
  EXPECT_TRUE(CellsAre(pause, 37, 22, " " + Repeat('0', 35)));
  EXPECT_TRUE(CellsAre(pause, 37, 24, " " + Repeat('0', 35)));  // the leading 0 is blank
  EXPECT_TRUE(CellsAre(pause, 9, 8, "VAMPIRE !", kYellowOnBlue));
  EXPECT_TRUE(CellsAre(pause, 10, 9, "* 1 *", kYellowOnBlue));
}

TEST(Longmul18, AProductWithALeadingZeroPassesWithTheZeroMatched) {
  // 098765432198765432 x 123456789013122221 = 012193263124752811827390563925864472: the 0 of
  // Num1 matches the product's blanked first digit.
  const auto r = RunWithSafety(Entries("098765432198765432", "123456789013122220") +
                               "<Enter><after 0>q<Enter>");
  ASSERT_EQ(r.status, 0);
  // The typed number ends in 220 and becomes 221 before the first multiplication, so the pass
  // comes in cycle 1 and one poll is enough.
  EXPECT_EQ(r.polls, 1);
  const TextScreen& pause = AfterEntries(r);
  EXPECT_TRUE(CellsAre(pause, 37, 24, " 12193263124752811827390563925864472"));
  EXPECT_TRUE(CellsAre(pause, 9, 8, "VAMPIRE !", kYellowOnBlue));
}

TEST(Longmul18, EscAtThePollDrawsAFreshEntryScreenAndTheCountStartsAgain) {
  // Two complete rounds share one script. Esc ends the first at the poll after its pause, and q
  // ends the second at the same point.
  const std::string keys = Entries(kExample1, kExample2) + "<Enter><after 0><Esc>" +
                           Entries(kExample1, kExample2) + "<Enter><after 0>q<Enter>";
  const auto r = RunWithSafety(keys);
  ASSERT_EQ(r.status, 0);
  // Both rounds need 305 cycles, since the second starts again from the typed numbers.
  EXPECT_EQ(r.polls, 610);
  // Each round records 38 entry reads and one pause, 78 in all, and the credits and the final
  // screen make 80. The second round begins at index 39, so its pause is at 39 + 38 = 77.
  ASSERT_EQ(r.screens.size(), 80u);
  const TextScreen& fresh = r.screens[39].text;  // the first read of the new Num1
  EXPECT_TRUE(CellsAre(fresh, 2, 6, "Num1 : .................."));
  EXPECT_TRUE(CellsAre(fresh, 2, 24, "<Esc> to restart 'Q' to quit"));
  EXPECT_TRUE(CellsAre(fresh, 53, 3, "x" + Repeat(' ', 27)));
  EXPECT_TRUE(CellsAre(fresh, 55, 4, Repeat('-', 18)));
  // The sampled rows held factors, grid, dashes or product in the first round, so leftovers would
  // show here.
  for (int row : {2, 5, 9, 22, 23, 24, 25})
    EXPECT_TRUE(CellsAre(fresh, 37, row, Repeat(' ', 36))) << "row " << row;
  // Row 9 held the count and the word "esc", and both must be gone.
  EXPECT_TRUE(CellsAre(fresh, 1, 9, Repeat(' ', 20)));
  EXPECT_TRUE(fresh.CursorVisible());
  EXPECT_EQ(fresh.cursorColumn, 9);
  EXPECT_EQ(fresh.cursorRow, 6);
  const TextScreen& secondPause = r.screens[77].text;
  EXPECT_TRUE(CellsAre(secondPause, 55, 3, "987654321990754605"));
  // The count shows 1 again, where a count carried over from the first round would show 2.
  EXPECT_TRUE(CellsAre(secondPause, 10, 9, "* 1 *", kYellowOnBlue));
}

TEST(Longmul18, QOrCapitalQAtThePollQuitsThroughTheCredits) {
  for (const char* key : {"q", "Q"}) {
    // The first four cycles of this pair have no pass, so no pause takes a key and q or Q arrives
    // at the fourth poll. Enter then closes the credits.
    const auto r = RunWithSafety(Entries("123456789012345678", "123456789012345678") + "<after 3>" +
                                 key + "<Enter>");
    EXPECT_EQ(r.status, 0) << key;
    EXPECT_EQ(r.polls, 4) << key;
    EXPECT_EQ(r.keysLeft, 1u) << key;
    EXPECT_TRUE(CellsAre(r.lastText(), 25, 15, "Program by: ")) << key;
    EXPECT_TRUE(r.lastText().CursorVisible()) << key;
  }
}

TEST(Longmul18, KeysAtThePauseAreDropped) {
  for (const char* key : {"q", "Q", "<Esc>", "x"}) {
    const auto r = RunWithSafety(Entries(kExample1, kExample2) + key + "<after 2>q<Enter>");
    EXPECT_EQ(r.status, 0) << key;
    // The poll of cycle 305 and that of 306 find nothing, and q is found at poll 307. Had the
    // pause passed its key on, q or Esc would have acted at poll 305.
    EXPECT_EQ(r.polls, 307) << key << ": the cycles go on after the pause";
    EXPECT_EQ(r.screens.size(), 41u) << key;
  }
}

TEST(Longmul18, CtrlBreakDuringTheCyclesEndsWithStatus255) {
  // RunScripted is called without the safety suffix because the script ends in a Break of its own.
  // Ten polls pass without a key and the eleventh finds it, giving status 255 where q gives 0.
  const auto r =
      RunScripted(RunLoop, Entries(kExample1, "123456789012345678") + "<after 10><Break>");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.polls, 11);
}

}  // namespace
}  // namespace vampires
