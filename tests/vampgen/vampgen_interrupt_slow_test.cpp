// vampgen stopped from outside, SIGINT and SIGKILL at random moments, then resumed from its
// checkpoint: the result is that of a run left alone. Labelled slow (whole twelve-digit runs, again
// and again): the sanitizer run leaves them out, `make test` runs them.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <thread>

#include "tests/support/child_process.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/work_dir.hpp"
#include "vampgen/run/checkpoint.hpp"

namespace vampires::testing {
namespace {

using namespace std::chrono_literals;

std::filesystem::path VampgenProgram() {
  return std::filesystem::path(VAMPIRES_RUN_DIR) / "vampgen";
}

// Starts vampgen with `args`, its standard output and error to the files given.
void StartVampgen(ChildProcess& child, const std::vector<std::string>& args,
                  const std::filesystem::path& out, const std::filesystem::path& err) {
  std::string command = "exec ";
  command += Quote(VampgenProgram().string());
  for (const std::string& arg : args) {
    command += ' ';
    command += Quote(arg);
  }
  command += " >";
  command += Quote(out.string());
  command += " 2>";
  command += Quote(err.string());
  ChildLaunch launch;
  launch.command = {"/bin/sh", "-c", command};
  ASSERT_TRUE(testing::Succeeded(child.Start(launch)));
}

struct Interrupted {
  int kills = 0;
  int resumedWithProgress = 0;  // kills after which the checkpoint had moved on
};

// Starts `args` again and again, killing it after a random moment each time, `kills` times; then
// lets it finish. The first interruption is a SIGINT, which must write the checkpoint and stop.
Interrupted RunWithKills(const std::vector<std::string>& args,
                         const std::filesystem::path& checkpoint, int kills,
                         const std::filesystem::path& dir, std::mt19937& random) {
  Interrupted result;
  std::uint64_t lastNext = 0;
  for (int k = 0; k <= kills; ++k) {
    ChildProcess child;
    StartVampgen(child, args, dir / "out.txt", dir / "err.txt");
    if (k == kills) {
      EXPECT_EQ(child.Wait(120s), 0) << ReadFileText(dir / "err.txt");
      break;
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1500)(random)));
    if (child.Poll()) break;  // finished before its kill
    if (k == 0) {
      kill(child.pid(), SIGINT);
      EXPECT_EQ(child.Wait(20s), 130);
      EXPECT_NE(ReadFileText(dir / "err.txt").find("Run the same command again to resume."),
                std::string::npos)
          << ReadFileText(dir / "err.txt");
    } else {
      kill(child.pid(), SIGKILL);
      EXPECT_EQ(child.Wait(20s), 128 + SIGKILL);
    }
    ++result.kills;
    const auto saved = vampgen::ReadCheckpoint(checkpoint);
    EXPECT_TRUE(saved) << saved.error();
    if (saved && *saved && (*saved)->next > lastNext) {
      ++result.resumedWithProgress;
      lastNext = (*saved)->next;
    }
  }
  return result;
}

TEST(VampgenInterrupt, TwelveDigitCountSurvivesKillsAtRandomMoments) {
  ScopedWorkDir dir;
  const std::random_device::result_type seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::filesystem::path checkpoint = dir.path() / "twelve.ckpt";
  const Interrupted run =
      RunWithKills({"--digits", "12", "--threads", "1", "--checkpoint", checkpoint.string()},
                   checkpoint, 5, dir.path(), random);
  EXPECT_EQ(ReadFileText(dir.path() / "out.txt"), "4390670\n");
  EXPECT_GE(run.kills, 2);
  EXPECT_GE(run.resumedWithProgress, 1);
}

// A listing carried on in its --output file after kills is the listing of a run left alone.
TEST(VampgenInterrupt, PairListingSurvivesKills) {
  ScopedWorkDir dir;
  const std::random_device::result_type seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The top of fourteen digits: 89 bands, seconds of work on one thread.
  const std::string range = "90000000000000:100000000000000";
  {
    ChildProcess whole;
    StartVampgen(whole, {"--range", range, "--pairs", "--threads", "4"}, dir.path() / "whole.txt",
                 dir.path() / "whole-err.txt");
    ASSERT_EQ(whole.Wait(120s), 0);
  }
  const std::filesystem::path checkpoint = dir.path() / "pairs.ckpt";
  const std::filesystem::path listing = dir.path() / "pairs.txt";
  const Interrupted run =
      RunWithKills({"--range", range, "--pairs", "--threads", "1", "--checkpoint",
                    checkpoint.string(), "--output", listing.string()},
                   checkpoint, 4, dir.path(), random);
  EXPECT_GE(run.kills, 1);
  const std::string expected = ReadFileText(dir.path() / "whole.txt");
  EXPECT_GT(expected.size(), 1000000u);
  EXPECT_TRUE(ReadFileText(listing) == expected)
      << "the resumed listing differs from the whole run's";
}

}  // namespace
}  // namespace vampires::testing
