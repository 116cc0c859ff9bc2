// .ci/install-packages on lists of its own: what it says and how it ends when packages are there,
// missing, or cannot be installed. Nothing is ever installed here: VAMPIRES_NO_INSTALL=1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/packaging/command_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::Quote;
using testing::RunCommand;

TEST(InstallPackages, NamesWhatIsMissingAndEndsAsTheGroupRequires) {
  if (!testing::OnPath("dpkg-query")) GTEST_SKIP() << "no dpkg-query: not a Debian system";
  const testing::ScopedWorkDir dir;
  // The script reads the list beside itself: a copy of it beside a list of the test's own.
  fs::create_directory(dir.path() / "ci");
  fs::copy_file(fs::path(VAMPIRES_SOURCE_DIR) / ".ci/install-packages",
                dir.path() / "ci/install-packages");
  dir.Write("ci/packages",
            "# a comment line\n"
            "dpkg                         build\n"  // every Debian system has dpkg
            "vampires-no-such-package     needed\n"
            "vampires-no-such-extra       optional\n"
            "vampires-no-such-terminal    terminals\n");
  struct Case {
    const char* groups;
    int status;
    const char* says;  // a part of the output; empty: no output at all
  };
  const Case cases[] = {
      {"build", 0, ""},
      {"build needed", 1, "apt-get install vampires-no-such-package"},
      {"build optional", 0, "the tests that need them will skip"},
      {"build terminals", 0, "the tests that need them will skip"},
      {"needed optional", 1, "could not install vampires-no-such-package"},
      {"nonesuch", 2, "no group 'nonesuch'"},
      {"", 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    const CommandRun run = RunCommand("VAMPIRES_NO_INSTALL=1 bash " +
                                      Quote(dir.path() / "ci/install-packages") + " " + c.groups);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (*c.says == '\0') {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
  }
}

// Every group the Makefile and the CI script ask for is in the list.
TEST(InstallPackages, TheListHoldsEveryGroupAskedFor) {
  const fs::path script = fs::path(VAMPIRES_SOURCE_DIR) / ".ci/install-packages";
  const CommandRun run = RunCommand("VAMPIRES_NO_INSTALL=1 bash " + Quote(script) +
                                    " build test bench package optional terminals >/dev/null; echo $?");
  EXPECT_NE(run.output, "2\n") << "a group is missing from .ci/packages";
}

}  // namespace
}  // namespace vampires
