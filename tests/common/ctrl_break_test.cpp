// Ctrl-Break ends a program at its next key read or screen write with "^C" and status 255.
#include <gtest/gtest.h>

#include "common/console.hpp"
#include "common/program_end.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::RunScripted;

TEST(CtrlBreak, AtAKeyReadWritesCaretCAndEndsWith255) {
  const auto result = RunScripted(
      [](Console& con) {
        con.MoveCursor(10, 5);
        con.WriteText("wait");
        con.ReadKey();
        con.WriteText("never");
      },
      "<Break>");
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(CellsAre(result.lastText(), 14, 5, "^C   "));
  EXPECT_EQ(result.lastText().cursorRow, 6);
  EXPECT_EQ(result.lastText().cursorColumn, 1);
}

TEST(CtrlBreak, FoundAtAPollEndsTheProgramAtOnce) {
  int steps = 0;
  const auto result = RunScripted(
      [&](Console& con) {
        for (;;) {
          con.KeyWaiting();
          ++steps;
        }
      },
      "<after 3><Break>");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(steps, 3);
}

TEST(CtrlBreak, TheSignalFlagIsNoticedAtTheNextScreenWrite) {
  const auto result = RunScripted(
      [](Console& con) {
        con.WriteText("ab");
        BreakRequested().store(true);  // what SIGINT does in a terminal
        con.WriteText("cd");
      },
      "");
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(CellsAre(result.lastText(), 1, 1, "ab^C "));
  EXPECT_FALSE(BreakRequested().load());
}

TEST(RuntimeError, ShowsTheMessageOnItsOwnLineAndEndsWithTheCode) {
  const auto result = RunScripted(
      [](Console& con) {
        con.WriteText("Reading file : x.dat");
        con.RuntimeError(106, "x.dat line 3");
      },
      "");
  EXPECT_EQ(result.status, 106);
  EXPECT_EQ(result.message, "Runtime error 106 at x.dat line 3.");
  EXPECT_TRUE(CellsAre(result.lastText(), 1, 2, "Runtime error 106 at x.dat line 3."));
}

}  // namespace
}  // namespace vampires
