// The programs' command line, run as real processes from the run directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/program_names.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::ProgramRun;
using testing::RunProgram;

TEST(ProgramRunner, HelpAndVersion) {
  // An empty list would let the loop below pass without checking anything, so the test stops here
  // instead.
  ASSERT_FALSE(testing::ProgramNames().empty());
  for (const std::string& program : testing::ProgramNames()) {
    const ProgramRun help = RunProgram(program, "--help");
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_NE(help.out.find(std::string("Usage: ") + program), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--keys SCRIPT"), std::string::npos) << program;
    const ProgramRun version = RunProgram(program, "--version");
    EXPECT_EQ(version.status, 0) << program;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the program's name.
    EXPECT_EQ(version.out.rfind(program, 0), 0u) << version.out;
  }
}

// The help names the data files a program reads and where it looks for them; longmul18 reads none.
TEST(ProgramRunner, HelpSaysWhereTheDataFilesAreLookedFor) {
  // The ".." is folded away in the text alone, as /a/run/../share/vampires becomes
  // /a/share/vampires, because the help is compared letter by letter with this spelling.
  const std::string installed =
      (std::filesystem::path(VAMPIRES_RUN_DIR) / ".." / "share" / "vampires")
          .lexically_normal()
          .string();
  struct Case {
    const char* program;
    const char* dataFiles;  // empty: none
  };
  for (const Case& c :
       {Case{"explore6", "vamp6gph.dat"}, Case{"explore8", "vamp8gph.dat"},
        Case{"explore10", "vab10000.txt and vamp10gh.txt"}, Case{"longmul18", ""}}) {
    SCOPED_TRACE(c.program);
    const std::string help = RunProgram(c.program, "--help").out;
    // The search is case-sensitive, so both spellings have to be ruled out.
    if (*c.dataFiles == '\0') {
      EXPECT_EQ(help.find("data file"), std::string::npos) << help;
      EXPECT_EQ(help.find("Data files"), std::string::npos) << help;
      continue;
    }
    EXPECT_NE(help.find(std::string("Data files: ") + c.dataFiles +
                        ", each read from the working directory\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("data folder of this installation:\n  " + installed +
                        " (not there: this program is not installed)\n"),
              std::string::npos)
        << help;
  }
}

// The help says the terminal a program needs, and, for a program that plots, how to have sixel.
TEST(ProgramRunner, HelpSaysTheTerminalItNeedsAndHowThePlotsShow) {
  // The pairs hold const char* and not arrays, so names of different lengths still share one type
  // and fit in one list.
  for (const auto& [program, plots] : {std::pair{"explore6", true}, std::pair{"explore8", true},
                                       std::pair{"explore10", true}, std::pair{"longmul18", false}}) {
    SCOPED_TRACE(program);
    const std::string help = RunProgram(program, "--help").out;
    EXPECT_NE(help.find("It needs a terminal of at least 80 x 25 characters"), std::string::npos)
        << help;
    // Comparing the result with `plots` checks both ways: the text must be there for a plotting
    // program and absent for longmul18. The line break is part of the text, so wrapping the help
    // differently fails here.
    EXPECT_EQ(help.find("sixel graphics where the terminal has them (xterm started\n"
                        "as 'xterm -ti vt340', mlterm)") != std::string::npos,
              plots)
        << help;
  }
}

TEST(ProgramRunner, UsageErrorsExitWith2) {
  for (const char* args :
       {"--bogus", "--keys", "--screens out", "--keys '<Nope>'", "--keys 'a<after 3>'", "extra"}) {
    const ProgramRun run = RunProgram("explore6", args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("explore6: "), std::string::npos) << args << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << args;
  }
}

TEST(ProgramRunner, WithoutATerminalOneLineAndStatus1) {
  const ProgramRun run = RunProgram("explore8", "");
  EXPECT_EQ(run.status, 1);
  // Exactly one newline: a message without its line end fails as surely as a second line does.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
}

TEST(ProgramRunner, KeysRanOutSaysSoWithStatus3) {
  // The script is used up while the program still waits for a key; the next test's script reaches
  // the program's own end and gives status 0.
  const ProgramRun run = RunProgram("explore6", "--keys 'x'");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "keys ran out\n");
}

TEST(ProgramRunner, ScreensAreWrittenAtEachWaitAndAtTheEnd) {
  testing::ScopedWorkDir dir;
  // The folder is named relative to the working directory, which must be `dir` while the command
  // runs, since the files are looked for there.
  const std::string command =
      std::string(VAMPIRES_RUN_DIR) + "/explore6 --keys 'Q<Enter>' --screens shots </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"0001.txt", "0002.txt", "0003.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots" / name)) << name;
  // Two keys make two waits: 0001 before Q, 0002 before Enter, and 0003 at the end.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "shots" / "0004.txt"));

  // A screen file is a cursor line, 25 rows of 80 characters, then 25 rows of colours with two hex
  // digits a cell: 17 + 25 * 81 + 25 * 161 = 6067 bytes with the line ends.
  std::istringstream menu(testing::ReadFileText(dir.path() / "shots" / "0001.txt"));
  std::string line;
  std::getline(menu, line);
  EXPECT_EQ(line, "cursor 29 20 off");
  std::vector<std::string> rows;
  while (std::getline(menu, line)) rows.push_back(line);
  // The fixed indexes below, up to rows[49], rely on this count.
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows[4].substr(28, 8), "Quorvane");
  for (int r = 0; r < 25; ++r) EXPECT_EQ(rows[r].size(), 80u) << r;
  for (int r = 25; r < 50; ++r) EXPECT_EQ(rows[r].size(), 160u) << r;
  EXPECT_EQ(rows[25].substr(0, 2), "71");           // row 1: blue on light grey
  // Row r's colours are in rows[25 + r] and column c's digits start at 2 * c, so this is the cell
  // of the title's first letter, digits 56 and 57 of rows[29].
  EXPECT_EQ(rows[25 + 4].substr(28 * 2, 2), "1f");  // the title: white on blue
}

}  // namespace
}  // namespace vampires
