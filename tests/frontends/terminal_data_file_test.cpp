// Data files that could hold a program for good, with explore10 in a real terminal: Ctrl-C must
// end the plot's read of a huge file at once, and a device in place of the file is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/exit_status.hpp"
#include "frontends/terminal/terminal_session.hpp"
#include "tests/support/pty_child.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PtyChild;

TEST(TerminalDataFile, CtrlCEndsTheReadOfAHugeDataFileAtOnce) {
  testing::ScopedWorkDir dir;
  // 16 GiB that read as code 0, separators all: the reader finds no number until the end, which
  // it would take a minute or more to reach.
  const fs::path huge = dir.path() / "vamp10gh.txt";
  {
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{16} << 30), 0) << "a sparse file in " << dir.path();
    close(fd);
  }
  PtyChild child;
  ASSERT_TRUE(testing::Succeeded(
      child.StartProgram("explore10", {.controlling = true, .workDir = dir.path(), .args = {}})));
  ASSERT_TRUE(child.ReadUntil("\x1b[c", 10s)) << "the program asked the terminal";
  child.Type("\x1b[?62;22c");
  child.ReadAvailable(300ms);
  child.Type("P");
  child.ReadAvailable(500ms);  // the plot's frame drawn; the read under way
  child.Type("\x03");          // Ctrl-C, which the terminal turns into SIGINT
  EXPECT_EQ(child.WaitForEnd(1s), kStatusBreak) << "ended within a second";
  child.ReadAvailable();
  EXPECT_TRUE(child.output().ends_with(TerminalSession::kLeaveText));
}

TEST(TerminalDataFile, ADeviceInPlaceOfADataFileIsARunTimeErrorAtOnce) {
  testing::ScopedWorkDir dir;
  fs::create_symlink("/dev/zero", dir.path() / "vamp10gh.txt");
  PtyChild child;
  ASSERT_TRUE(testing::Succeeded(
      child.StartProgram("explore10", {.controlling = true, .workDir = dir.path(), .args = {}})));
  ASSERT_TRUE(child.ReadUntil("\x1b[c", 10s)) << "the program asked the terminal";
  child.Type("\x1b[?62;22c");
  child.ReadAvailable(300ms);
  child.Type("P");
  EXPECT_EQ(child.WaitForEnd(10s), 5);
  EXPECT_TRUE(child.ErrorUntil("\n", 2s));
  EXPECT_EQ(child.errors(),
            "Runtime error 5 at vamp10gh.txt (opening for reading: not a regular file).\n");
}

}  // namespace
}  // namespace vampires
