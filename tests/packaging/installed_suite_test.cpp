// The installed suite: `cmake --install` of this build into a scratch prefix, then each program
// started from an empty folder finds its data files in the installation, while a file of the
// working directory still wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/packaging/command_run.hpp"
#include "tests/support/program_names.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadFileText;
using testing::RunCommand;
using testing::ScopedWorkDir;

// A scratch installation of this build, removed again afterwards.
class Installation {
 public:
  // root_ is built before this body runs, so prefix() already names a folder. A failed install is
  // only recorded here, because GoogleTest's ASSERT macros cannot be used in a constructor, and
  // the test goes on to fail at what is absent.
  Installation() {
    const testing::CommandRun run =
        RunCommand(std::string(VAMPIRES_CMAKE_COMMAND) + " --install " +
                   Quote(std::string(VAMPIRES_BUILD_DIR)) + " --prefix " + Quote(prefix()));
    EXPECT_EQ(run.status, 0) << run.output;
  }
  fs::path prefix() const { return root_.path() / "prefix"; }
  fs::path bin(const std::string& program) const { return prefix() / "bin" / program; }
  // Right for a build with the default data directory; one configured with
  // CMAKE_INSTALL_DATADIR=data installs to data/vampires instead, and these lookups would miss.
  fs::path data(const std::string& name) const { return prefix() / "share/vampires" / name; }

 private:
  ScopedWorkDir root_;
};

// Runs an installed program in the working directory with a key script, screens into "shots".
testing::CommandRun Start(const Installation& suite, const std::string& program,
                          const std::string& keys) {
  // "shots" is relative, so the screens land in whatever folder is current at the call. Declare
  // the test's ScopedWorkDir after the Installation, which holds one of its own, and before
  // calling this.
  return RunCommand(Quote(suite.bin(program)) + " --keys " + Quote(keys) + " --screens shots");
}

TEST(InstalledSuite, LaysOutProgramsDataManPagesAndReadme) {
  const Installation suite;
  for (const std::string& program : testing::CommandNames()) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(fs::exists(suite.bin(program)));
    const fs::path page = suite.prefix() / "share/man/man1" / (std::string(program) + ".1.gz");
    const testing::CommandRun source = RunCommand("gzip -dc " + Quote(page));
    EXPECT_EQ(source.status, 0) << source.output;
    // rfind with position 0 can only match at the very start, so this asks that the page begins
    // with .TH without searching the rest.
    EXPECT_EQ(source.output.rfind(".TH ", 0), 0u) << source.output.substr(0, 200);
    EXPECT_NE(source.output.find(".SH SYNOPSIS\n.SY " + std::string(program)), std::string::npos)
        << source.output;
  }
  // Compared with the build's run folder as whole texts, so a truncated or stale installed copy
  // fails as well as a missing one.
  for (const char* name : {"vamp6gph.dat", "vamp8gph.dat", "vamp10gh.txt", "vab10000.txt"})
    EXPECT_EQ(ReadFileText(suite.data(name)), ReadFileText(fs::path(VAMPIRES_RUN_DIR) / name))
        << name;
  EXPECT_EQ(RunCommand("gzip -dc " + Quote(suite.prefix() / "share/doc/vampires/README.md.gz")).output,
            ReadFileText(fs::path(VAMPIRES_SOURCE_DIR) / "README.md"));
  const testing::CommandRun help = RunCommand(Quote(suite.bin("explore8")) + " --help");
  // canonical() resolves symbolic links, so the expected text is the real path even if the scratch
  // folder is reached through a link. It throws if the folder does not exist.
  EXPECT_NE(help.output.find("data folder of this installation:\n  " +
                             fs::canonical(suite.prefix() / "share/vampires").string() + "\n"),
            std::string::npos)
      << help.output;
}

TEST(InstalledSuite, EachProgramFindsItsDataFromAnEmptyFolder) {
  const Installation suite;
  struct Case {
    const char* program;
    const char* keys;
    // Screens are numbered from 0001, the one shown before any key. P or D therefore leads to
    // 0002, while longmul18 gets no key and is checked at 0001.
    const char* screen;  // the screen after the entry's first key
    const char* shows;   // a text of that screen; empty for a plot (a .png)
  };
  const Case cases[] = {
      {"explore6", "P", "0002.txt", "    1. 201 x 510 = 102510"},
      {"explore8", "P", "0002.png", ""},
      {"explore10", "D", "0002.txt", "     1. 1000174288 = 14288 x 70001"},
      {"explore10", "P", "0002.png", ""},
      {"longmul18", "", "0001.txt", "[ 18 ] Digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.keys);
    // A new folder for each case, so screens left by the case before can neither satisfy the
    // checks nor add to the count.
    const ScopedWorkDir empty;
    const testing::CommandRun run = Start(suite, c.program, c.keys);
    EXPECT_EQ(run.status, 3) << run.output;  // the keys ran out at the listing or the plot
    const fs::path screen = empty.path() / "shots" / c.screen;
    // Fatal, as the text check below needs the file; the remaining cases are then not run.
    ASSERT_TRUE(fs::exists(screen)) << run.output;
    if (*c.shows != '\0') {
      EXPECT_NE(ReadFileText(screen).find(c.shows), std::string::npos);
    }
    // The iterator does not descend, so "shots" counts as one entry however many screens it holds.
    // A second entry means the program left something else behind.
    int entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(empty.path()))
      ++entries;
    EXPECT_EQ(entries, 1) << "nothing but the screens written";
  }
}

TEST(InstalledSuite, AFileOfTheWorkingDirectoryWins) {
  const Installation suite;
  {
    const ScopedWorkDir dir;
    // The product is deliberately untrue (12345 x 67890 is 838102050), so seeing it listed shows
    // that the line was read from this file and not from the installed one.
    dir.Write("vab10000.txt", "1234567890 = 12345 x 67890\r\n");
    const testing::CommandRun run = Start(suite, "explore10", "D");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(ReadFileText(dir.path() / "shots/0002.txt").find("1. 1234567890 = 12345 x 67890"),
              std::string::npos);
  }
  {
    const ScopedWorkDir dir;
    dir.Write("vamp6gph.dat", "201 x\n");
    const testing::CommandRun run = Start(suite, "explore6", "P");
    EXPECT_EQ(run.status, 106) << run.output;
    EXPECT_NE(run.output.find("Runtime error 106 at vamp6gph.dat line 1"), std::string::npos)
        << run.output;
  }
}

TEST(InstalledSuite, Explore8WritesItsMarkerFileIntoTheWorkingDirectory) {
  const Installation suite;
  const ScopedWorkDir dir;
  // Status 3 again means the keys ran out, here back at the menu once S has finished.
  const testing::CommandRun run = Start(suite, "explore8", "S");  // the whole search, then the menu
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_EQ(ReadFileText(dir.path() / "end.txt"), "program ended\n");
  // Data is looked up in two places, but output must go to the working directory alone.
  EXPECT_FALSE(fs::exists(suite.data("end.txt")));
}

TEST(InstalledSuite, AFileInNeitherPlaceIsMissingUnderItsOwnName) {
  const Installation suite;
  // Each test installs its own copy, so removing files here cannot disturb the others.
  fs::remove(suite.data("vamp6gph.dat"));
  fs::remove(suite.data("vamp8gph.dat"));
  {
    const ScopedWorkDir empty;
    const testing::CommandRun run = Start(suite, "explore6", "P");
    EXPECT_EQ(run.status, 2) << run.output;
    // Matched as one string, so the order of the two folders and the wording of the advice are
    // fixed too; a change to the program's message must be repeated here.
    EXPECT_NE(run.output.find("Runtime error 2 at vamp6gph.dat (opening for reading).\n"
                              "explore6: looked for vamp6gph.dat in the working directory, " +
                              fs::canonical(empty.path()).string() +
                              ", and in the data folder of the installation, " +
                              fs::canonical(suite.prefix() / "share/vampires").string() +
                              "; run explore6 in build/run after a build (make run), or install "
                              "the suite (cmake --install build, or the Debian package) to run it "
                              "from any folder.\n"),
              std::string::npos)
        << "the error, then one line of where the program looked and what to do: " << run.output;
  }
  {
    const ScopedWorkDir empty;
    const testing::CommandRun run = Start(suite, "explore8", "P");
    // Unlike explore6, which ends with status 2, explore8 reports the missing file on screen and
    // keeps running until its keys run out.
    EXPECT_EQ(run.status, 3) << run.output;  // waits at the message over the menu
    EXPECT_NE(ReadFileText(empty.path() / "shots/0002.txt").find("\"vamp8gph.dat\" is not found"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace vampires
