// `make run` on a copy of the source tree: it refuses a program it does not run before building
// anything, and builds and starts the programs with GoogleTest and Google Benchmark out of reach.
// The same build, configured with a data folder of its own name, installs its data files where its
// programs look for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/packaging/command_run.hpp"
#include "tests/support/program_names.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::Quote;
using testing::ReadFileText;
using testing::RunCommand;

// `make` in `tree`, the packages only checked (never installed from a test), on a few cores: the
// other tests run beside it. The variables of a `make test` around this test stay out of it.
CommandRun Make(const fs::path& tree, const std::string& args) {
  return RunCommand(
      "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL VAMPIRES_NO_INSTALL=1 make "
      "--no-print-directory -C " +
      Quote(tree) + " JOBS=4 " + args);
}

TEST(ProgramsOnlyBuild, MakeRunBuildsAndStartsWithoutTheTestLibrariesAndInstallsWhereItLooks) {
  const std::string source = VAMPIRES_SOURCE_DIR;
  if (!fs::exists(fs::path(source) / ".git") || !testing::OnPath("git") || !testing::OnPath("make"))
    GTEST_SKIP() << "needs git, make and the source as a git working tree";
  const testing::ScopedWorkDir scratch;
  const fs::path tree = scratch.path() / "vampires";
  // The tracked files as they stand, which is what a fresh clone of them holds.
  fs::create_directory(tree);
  const CommandRun copy =
      RunCommand("git -C " + Quote(source) + " ls-files -z | (cd " + Quote(source) +
                 " && xargs -0 cp --parents -t " + Quote(tree) + ")");
  ASSERT_EQ(copy.status, 0) << copy.output;

  const CommandRun refused = Make(tree, "run P=vampgen");
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_NE(refused.output.find(std::string("P must be one of: ") + VAMPIRES_PROGRAMS),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(tree / "build")) << "refused before anything was built";

  // A find_package of either library fails the configure step, so nothing may ask for them.
  // CMAKE_INSTALL_DATADIR names the data folder of the installation below.
  const std::string hidden =
      "CMAKE_ARGS='-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
      " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_INSTALL_DATADIR=data'";
  const CommandRun run = Make(tree, "run " + hidden + " ARGS=\"--keys 'Q<Enter>'\"");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(tree / "build/tests")) << "no test was built";
  std::vector<std::string> built = testing::CommandNames();
  for (const std::string& file : testing::DataFileNames()) built.push_back(file);
  for (const std::string& file : built) EXPECT_TRUE(fs::exists(tree / "build/run" / file)) << file;

  const CommandRun listing = Make(tree, "run P=explore10 ARGS=\"--keys D --screens shots\"");
  EXPECT_EQ(listing.status, 2) << "make reports the program's status 3 as a failure";
  EXPECT_NE(listing.output.find("keys ran out"), std::string::npos) << listing.output;
  EXPECT_NE(
      ReadFileText(tree / "build/run/shots/0002.txt").find("     1. 1000174288 = 14288 x 70001"),
      std::string::npos)
      << "the data files were written beside the programs";

  // Installed (into a staging folder, as a package build does), explore10 run from an empty
  // folder lists the file that went to data/vampires.
  const fs::path staging = scratch.path() / "staging";
  const CommandRun install =
      RunCommand("DESTDIR=" + Quote(staging) + " " + VAMPIRES_CMAKE_COMMAND + " --install " +
                 Quote(tree / "build") + " --prefix /usr");
  ASSERT_EQ(install.status, 0) << install.output;
  for (const std::string& file : testing::DataFileNames())
    EXPECT_TRUE(fs::exists(staging / "usr/data/vampires" / file)) << file;
  EXPECT_FALSE(fs::exists(staging / "usr/share/vampires")) << "one variable places the files";
  const testing::ScopedWorkDir empty;
  const CommandRun installed =
      RunCommand(Quote(staging / "usr/bin/explore10") + " --keys D --screens shots");
  EXPECT_EQ(installed.status, 3) << installed.output;
  EXPECT_NE(
      ReadFileText(empty.path() / "shots/0002.txt").find("     1. 1000174288 = 14288 x 70001"),
      std::string::npos)
      << installed.output;
}

}  // namespace
}  // namespace vampires
