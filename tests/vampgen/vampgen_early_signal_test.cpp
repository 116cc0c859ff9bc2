// A checkpointed run catches SIGINT and SIGTERM before it opens any of its files, so that an
// interrupt at any moment of its life ends it with its checkpoint written (status 130), never by
// the signal itself. Seen from outside with strace: the order of the real system calls.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/real_part.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::testing {
namespace {

namespace fs = std::filesystem;

// Whether strace can trace a child here (a container may forbid it).
bool StraceWorks() {
  return OnPath("strace") && Shell("strace -o /dev/null true 2>&1; echo $?") == "0\n";
}

// The line number of the first of `lines` that `matches`, or lines.size().
std::size_t First(const std::vector<std::string>& lines,
                  const std::function<bool(const std::string&)>& matches) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (matches(lines[i])) return i;
  return lines.size();
}

TEST(VampgenEarlySignal, HandlersAreSetBeforeAnyFileOfTheRunIsOpened) {
  REQUIRE_REAL_PART(StraceWorks(), "strace cannot trace here (Debian: strace); test skipped");
  ScopedWorkDir dir;
  const std::string program = (fs::path(VAMPIRES_RUN_DIR) / "vampgen").string();
  // A fresh run, its resume (the checkpoint and listing there), and a count with a checkpoint.
  for (const char* args : {"--digits 8 --pairs --checkpoint run.ckpt --output pairs.txt",
                           "--digits 8 --pairs --checkpoint run.ckpt --output pairs.txt",
                           "--digits 8 --checkpoint count.ckpt"}) {
    SCOPED_TRACE(args);
    int status = -1;
    // The sanitizer build's leak check cannot run under ptrace; vampgen's memory is checked by
    // the other tests.
    Shell(
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat,creat,rt_sigaction -o "
        "trace.txt " +
            Quote(program) + " " + args + " >/dev/null 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> lines;
    std::istringstream trace(ReadFileText("trace.txt"));
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    // A file of the run: any path but an absolute one outside the work folder (the libraries,
    // /proc, /sys).
    const std::size_t opened = First(lines, [&](const std::string& line) {
      const auto quote = line.find('"');
      if (quote == std::string::npos || line.find("open") == std::string::npos) return false;
      const std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
      return path.empty() || path[0] != '/' || path.starts_with(dir.path().string());
    });
    ASSERT_LT(opened, lines.size()) << "no file of the run opened";
    for (const char* signal : {"SIGINT", "SIGTERM"}) {
      const std::size_t caught = First(lines, [&](const std::string& line) {
        return line.find(std::string("rt_sigaction(") + signal + ", {sa_handler=0x") !=
               std::string::npos;
      });
      EXPECT_LT(caught, opened) << signal << " caught only after\n" << lines[opened];
    }
  }
}

}  // namespace
}  // namespace vampires::testing
