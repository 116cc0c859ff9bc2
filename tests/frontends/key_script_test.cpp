/*
 * Checks key scripts in two stages. ParseKeyScript turns text into a list of keys, each with an
 * optional poll count, or into an error. A console fed by such a script then shows when keys
 * arrive: a blocking ReadKey takes the head key at once, while KeyWaiting reports it only after
 * its own count of polls.
 */
#include "frontends/scripted/key_script.hpp"

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

TEST(KeyScript, NamesAndCharacters) {
  const auto keys = ParseKeyScript(
      "a<Esc><Enter><BS><Tab><lt>b<Up><Down><Left><Right><Home><End>"
      "<PgUp><PgDn><Ins><Del><F1><F10><Ctrl-A><Ctrl-Z><Break>");
  ASSERT_TRUE(keys) << keys.error();
  // Ctrl letters become their place in the alphabet, so <Ctrl-A> is 1 and <Ctrl-Z> 26; <lt> is the
  // way to type a literal '<'.
  const std::vector<Key> expected = {
      Key::Char('a'), Key::Char(27), Key::Char(13), Key::Char(8),     Key::Char(9),  Key::Char('<'),
      Key::Char('b'), Key::Scan(72), Key::Scan(80), Key::Scan(75),    Key::Scan(77), Key::Scan(71),
      Key::Scan(79),  Key::Scan(73), Key::Scan(81), Key::Scan(82),    Key::Scan(83), Key::Scan(59),
      Key::Scan(68),  Key::Char(1),  Key::Char(26), Key::CtrlBreak(),
  };
  // Must stop the test on a mismatch: the loop indexes both lists up to the expected size.
  ASSERT_EQ(keys->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*keys)[i].key, expected[i]) << "key " << i;
    EXPECT_FALSE((*keys)[i].afterPolls) << "key " << i;
  }
}

TEST(KeyScript, AfterBindsToTheNextKey) {
  const auto keys = ParseKeyScript("S<after 12><Esc>Q");
  ASSERT_TRUE(keys) << keys.error();
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_FALSE((*keys)[0].afterPolls);
  EXPECT_EQ((*keys)[1].afterPolls, 12);
  EXPECT_FALSE((*keys)[2].afterPolls);
}

TEST(KeyScript, FaultsAreReported) {
  // Signed counts fail even where the number would fit, as in -0 and +1; a count also needs
  // exactly one key after it.
  for (const char* bad :
       {"<Escape>", "<F11>", "<F0>", "<Ctrl-1>", "abc<Esc", "<after>x", "<after -1>x",
        "<after -0>x", "<after +1>x", "<after 2>", "<after 1><after 2>x", "a\nb", "<>"}) {
    const auto keys = ParseKeyScript(bad);
    ASSERT_FALSE(keys) << bad;
    EXPECT_FALSE(keys.error().empty()) << bad;
  }
}

TEST(ScriptedFrontend, BlockingReadTypesAKeyBeforeItsPollCount) {
  // A blocking read makes no polls, so waiting for the 1000 would never end.
  testing::ConsoleFixture f("<after 1000>x");
  EXPECT_EQ(f.con().ReadKey(), 'x');
}

TEST(ScriptedFrontend, PollsCountOnlyForTheHeadKey) {
  testing::ConsoleFixture f("a<after 1>b");
  EXPECT_FALSE(f.con().KeyWaiting());  // "a" waits for a blocking read
  EXPECT_FALSE(f.con().KeyWaiting());
  EXPECT_EQ(f.con().ReadKey(), 'a');
  // With a count of 1, one poll answers no and the next yes; the two polls made before "a" was
  // read are not credited.
  EXPECT_FALSE(f.con().KeyWaiting());  // the count for "b" starts now
  EXPECT_TRUE(f.con().KeyWaiting());
  EXPECT_EQ(f.con().ReadKey(), 'b');
}

TEST(ScriptedFrontend, KeysRunningOutEndWithStatus3) {
  const auto result = testing::RunScripted(
      [](Console& con) {
        con.ReadKey();
        con.ReadKey();
      },
      "x");
  EXPECT_EQ(result.status, 3);
  // A screen at each wait, and one at the end.
  EXPECT_EQ(result.screens.size(), 3u);
}

}  // namespace
}  // namespace vampires
