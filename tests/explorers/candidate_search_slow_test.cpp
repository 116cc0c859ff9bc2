// The whole explore8 walk, 40,504,500 pairs: slow under the sanitizers, so kept apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "explorers/candidate_search.hpp"
#include "explorers/explorer_programs.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;
using testing::RunScripted;
using testing::ScopedWorkDir;

TEST(Explore8CompleteSearch, Lists3399CandidatesAndLeavesTheMarkerFile) {
  ScopedWorkDir dir;
  ConsoleFixture fixture;
  SearchCandidates(fixture.con(), kSearch8);
  const TextScreen& screen = fixture.screen();
  EXPECT_EQ(fixture.frontend().pollCount(), 40504500);
  // 3399 = 77 pages of 44 and 11 entries: the last stands at row 13 of column 1
  EXPECT_TRUE(CellsAre(screen, 1, 13, " 3399. 9800 x 9806 = 96098800", 0x17));
  EXPECT_TRUE(CellsAre(screen, 1, 3, " 3389. "));
  EXPECT_EQ(screen.Text(1, 14, 29), std::string(29, ' '));
  EXPECT_EQ(screen.Text(41, 3, 29), std::string(29, ' '));
  EXPECT_TRUE(CellsAre(screen, 49, 1, "9999 x 9999 = 99980001"));
  EXPECT_EQ(testing::ReadFileText(dir.path() / "end.txt"), "program ended\n");
}

TEST(Explore8CompleteSearch, TheWholeProgramReturnsToTheMenuAtOnce) {
  ScopedWorkDir dir;
  const auto result = RunScripted(RunExplore8, "SQ<Enter>");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.keysLeft, 0u);
  ASSERT_EQ(result.screens.size(), 4u);  // menu, menu again, credits, the end
  EXPECT_EQ(result.screens[0].text, result.screens[1].text);
  EXPECT_EQ(testing::ReadFileText(dir.path() / "end.txt"), "program ended\n");
}

}  // namespace
}  // namespace vampires
