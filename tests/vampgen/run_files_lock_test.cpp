// A live run holds its checkpoint and its listing as files, whatever names lead to them: a second
// run through a symlink, a hard link or another spelling of either is refused before it touches
// them, so that two runs never write one listing (the second's end would leave NUL bytes in the
// first's). The live run is a real vampgen process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "common/exit_status.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/vampgen_in_process.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Whether process `pid` holds an flock on the file at `path` (as /proc/locks tells).
bool HoldsLockOn(pid_t pid, const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  std::istringstream locks(ReadFileText("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, kind, mode, access, file;
    pid_t holder = 0;
    words >> number >> kind >> mode >> access >> holder >> file;
    const auto inode = file.rfind(':');
    if (kind == "FLOCK" && holder == pid && inode != std::string::npos &&
        std::stoull(file.substr(inode + 1)) == info.st_ino)
      return true;
  }
  return false;
}

TEST(RunFilesLock, ASecondRunThroughAnyNameIsRefusedWhileTheFirstLives) {
  ScopedWorkDir dir;
  // Two bands at the bottom of 14 digits, one thread: seconds of work.
  const std::vector<std::string> range = {"--range", "10000000000000:10225000000000", "--pairs"};
  std::string command = "exec " + Quote((fs::path(VAMPIRES_RUN_DIR) / "vampgen").string());
  for (const std::string& arg : range) command += " " + arg;
  command += " --threads 1 --checkpoint K --output L 2>err.txt";
  ChildLaunch launch;
  launch.command = {"/bin/sh", "-c", command};
  {  // The first stretch of it, interrupted, so that the checkpoint is there to be linked to.
    ChildProcess first;
    ASSERT_TRUE(Succeeded(first.Start(launch)));
    ASSERT_TRUE(WaitFor([&] { return HoldsLockOn(first.pid(), "L"); }, 20s));
    kill(first.pid(), SIGINT);
    ASSERT_EQ(first.Wait(20s), std::optional<int>(kStatusInterrupted)) << ReadFileText("err.txt");
  }
  fs::create_directory("sub");
  fs::create_hard_link("K", "K-hard");
  fs::create_symlink("K", "K-soft");
  fs::create_hard_link("L", "L-hard");
  fs::create_symlink(fs::absolute("L"), "L-soft");
  ChildProcess live;
  ASSERT_TRUE(Succeeded(live.Start(launch)));
  ASSERT_TRUE(WaitFor([&] { return HoldsLockOn(live.pid(), "L"); }, 20s));
  const std::string inUse =
      " is in use by another vampgen run; wait for it to end, or give "
      "another file";
  struct Case {
    std::vector<std::string> files;
    std::string message;
  } cases[] = {
      {{"--checkpoint", "K-soft", "--output", "other.txt"}, "the checkpoint K-soft" + inUse},
      {{"--checkpoint", "K-hard", "--output", "other.txt"}, "the checkpoint K-hard" + inUse},
      {{"--checkpoint", "other.ckpt", "--output", "L-soft"}, "the output L-soft" + inUse},
      {{"--checkpoint", "other.ckpt", "--output", "L-hard"}, "the output L-hard" + inUse},
      {{"--checkpoint", "other.ckpt", "--output", "sub/../L"}, "the output sub/../L" + inUse},
      {{"--output", "L-hard"}, "the output L-hard" + inUse},
      {{"--checkpoint", "L", "--output", "other.txt"}, "the checkpoint L" + inUse},
      {{"--checkpoint", "other.ckpt", "--output", "K"}, "the output K" + inUse},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = range;
    args.insert(args.end(), c.files.begin(), c.files.end());
    SCOPED_TRACE(c.files[1] + " " + c.files.back());
    const std::set<std::string> before = FilesIn(dir.path());
    const ToolRun second = Vampgen(args);
    EXPECT_EQ(second.status, kStatusFailure);
    EXPECT_NE(second.err.find("vampgen: " + c.message), std::string::npos) << second.err;
    EXPECT_EQ(FilesIn(dir.path()), before);
  }
  ASSERT_TRUE(live.running()) << "the run ended before the second runs were tried";
  kill(live.pid(), SIGINT);
  ASSERT_EQ(live.Wait(20s), std::optional<int>(kStatusInterrupted)) << ReadFileText("err.txt");
  std::vector<std::string> resume = range;
  resume.insert(resume.end(), {"--checkpoint", "K", "--output", "L"});
  ASSERT_EQ(Vampgen(resume).status, kStatusOk);
  const std::string listing = ReadFileText("L");
  EXPECT_EQ(listing.find('\0'), std::string::npos) << "NUL bytes in the listing";
  EXPECT_TRUE(listing == Vampgen(range).out) << "the listing differs";
}

}  // namespace
}  // namespace vampires::testing
