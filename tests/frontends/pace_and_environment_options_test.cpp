// The command line and environment of pace, colours and graphics, on real programs: what --help
// says, the usage errors for values outside the allowed ones, a terminal that cannot place the
// cursor, and --pace holding a scripted run back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/program_names.hpp"
#include "tests/support/program_on_pty.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::ProgramRun;
using testing::RunProgram;

TEST(PaceAndEnvironmentOptions, HelpSaysHowToChangeThePace) {
  for (const std::string& program : testing::ProgramNames()) {
    const std::string help = RunProgram(program, "--help").out;
    for (const char* text : {"--pace full|X", "VAMPIRES_PACE", "VAMPIRES_COLOURS=16|256|24bit",
                             "VAMPIRES_GRAPHICS=sixel|kitty|braille", "2 twice as fast",
                             "--contrast standard|high", "VAMPIRES_CONTRAST", "NO_COLOR"})
      EXPECT_NE(help.find(text), std::string::npos) << program << " lacks " << text << ":\n"
                                                    << help;
  }
}

TEST(PaceAndEnvironmentOptions, ValuesOutsideTheAllowedOnesAreUsageErrors) {
  const struct {
    const char* environment;
    const char* args;
    const char* says;
  } cases[] = {
      {"", "--pace", "--pace needs a value"},
      {"", "--pace 0", "'full' or a positive number"},
      {"", "--pace=fast", "'full' or a positive number"},
      {"", "--pace -2 --keys Q", "'full' or a positive number"},
      {"VAMPIRES_PACE=slow", "--keys Q", "VAMPIRES_PACE must be"},
      {"VAMPIRES_COLOURS=8", "--keys Q", "VAMPIRES_COLOURS must be 16, 256 or 24bit, not '8'"},
      {"", "--contrast", "--contrast needs a value"},
      {"", "--contrast=max --keys Q", "--contrast must be standard or high, not 'max'"},
      {"VAMPIRES_CONTRAST=max", "--keys Q", "VAMPIRES_CONTRAST must be standard or high"},
      {"VAMPIRES_GRAPHICS=vga", "", "VAMPIRES_GRAPHICS must be sixel, kitty or braille, not 'vga'"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram("explore6", c.args, c.environment);
    EXPECT_EQ(run.status, 2) << c.environment << " " << c.args;
    EXPECT_NE(run.err.find(c.says), std::string::npos)
        << c.environment << " " << c.args << ": " << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // Set to nothing is unset, and a good value is taken.
  EXPECT_EQ(RunProgram("explore6", "--contrast high --keys 'Q<Enter>'",
                       "VAMPIRES_GRAPHICS= VAMPIRES_PACE=full VAMPIRES_COLOURS=256 NO_COLOR=1 "
                       "VAMPIRES_CONTRAST=standard")
                .status,
            0);
}

TEST(PaceAndEnvironmentOptions, ADumbTerminalGetsOneLineAndStatus1) {
  const std::filesystem::path program = std::filesystem::path(VAMPIRES_RUN_DIR) / "explore6";
  testing::ScopedWorkDir dir;
  testing::ProgramOnPty pty({{program.string()}, dir.path(), {"TERM=dumb"}});
  ASSERT_TRUE(testing::Succeeded(pty.Start()));
  EXPECT_EQ(pty.WaitForExit(), 1);
  const std::string& output = pty.output();
  EXPECT_NE(output.find("cannot place the cursor"), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no escape codes: " << output;
  EXPECT_LE(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(PaceAndEnvironmentOptions, PaceHoldsAScriptedRunBackOnlyWhenGiven) {
  // explore6's whole search, 405,450 polls: at 100 times its pace of 13,500 polls a second it
  // cannot take less than 0.3 s. (No upper bound: a loaded machine may be slow at any pace.)
  const std::string keys = "--keys 'S<Enter>Q<Enter>'";
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun paced = RunProgram("explore6", "--pace 100 " + keys);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(paced.status, 0) << paced.err;
  EXPECT_GE(took, std::chrono::milliseconds(290));
  // The same with the environment's pace alone: scripted runs ignore it, and end alike.
  const ProgramRun unpaced = RunProgram("explore6", keys, "VAMPIRES_PACE=0.001");
  EXPECT_EQ(unpaced.status, 0) << unpaced.err;
}

}  // namespace
}  // namespace vampires
