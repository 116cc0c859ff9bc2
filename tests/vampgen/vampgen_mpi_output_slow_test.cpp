// What an MPI job of vampgen reports is never lost on the way out: a listing goes to --output
// alone (mpirun's forwarding of standard output drops write errors), a write error ends the job
// with status 1, and an interrupt from any side (Ctrl-C at mpirun's terminal, SIGTERM to a rank)
// ends it with rank 0's message and the checkpoint written. Real mpirun, four ranks of this
// machine.
// Labelled slow (seconds of fourteen-digit work a job): the sanitizer run leaves them out.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <thread>

#include "common/exit_status.hpp"
#include "tests/support/mpi_job.hpp"
#include "tests/support/program_on_pty.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/work_dir.hpp"
#include "vampgen/run/checkpoint.hpp"

namespace vampires::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct JobRun {
  int status = -1;
  std::string out, err;
};

JobRun RunJob(int ranks, const std::string& args, const fs::path& dir) {
  JobRun run;
  Shell(MpirunCommand(ranks, "", args, dir / "out.txt", dir / "err.txt"), &run.status);
  run.out = ReadFileText(dir / "out.txt");
  run.err = ReadFileText(dir / "err.txt");
  return run;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A listing under mpirun is refused before any work unless it goes to --output, with one rank or
// many, --mpi or not; the counts go to standard output and to --output; a write error on --output
// ends the job with status 1.
TEST(VampgenMpiOutput, AListingGoesToOutputOnlyAndWriteErrorsEndTheJob) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::string refusal =
      "vampgen: under MPI a listing (--pairs or --numbers) goes to --output FILE only";
  struct Case {
    int ranks;
    std::string args;
    int status;
    std::string out, message;  // on standard output; a part of standard error
    std::string file;          // what --output FILE holds, when given
  } cases[] = {
      {4, "--digits 8 --pairs", kStatusUsage, "", refusal, ""},
      {4, "--digits 8 --numbers --threads 1", kStatusUsage, "", refusal, ""},
      {1, "--digits 8 --pairs", kStatusUsage, "", refusal, ""},
      {1, "--mpi --digits 8 --numbers", kStatusUsage, "", refusal, ""},
      {4, "--digits 8 --output count.txt", kStatusOk, "3228\n", "", "3228\n"},
      {4, "--digits 8 --pair-count --output count.txt --checkpoint c.ckpt", kStatusOk, "3243\n", "",
       "3243\n"},
      {4, "--digits 8 --pairs --output /dev/full", kStatusFailure, "",
       "vampgen: cannot write /dev/full: No space left on device", ""},
      {4, "--digits 8 --output /dev/full", kStatusFailure, "",
       "vampgen: cannot write /dev/full: No space left on device", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ranks) + " ranks: " + c.args);
    fs::remove("count.txt");
    fs::remove("c.ckpt");
    const JobRun run = RunJob(c.ranks, c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes on standard output";
    if (!c.message.empty()) {
      EXPECT_EQ(Occurrences(run.err, c.message), 1u) << run.err;
    }
    if (!c.file.empty()) {
      EXPECT_EQ(ReadFileText("count.txt"), c.file);
    }
  }
}

// An interrupt reaches the job from any side: Ctrl-C typed at the terminal where mpirun runs in
// the foreground (it reaches mpirun alone: Open MPI starts each rank in a process group of its
// own), SIGINT or SIGTERM to mpirun (which passes SIGTERM on to every rank a second later, and
// SIGKILL a second after that), SIGTERM to rank 0, to a searching rank, or to every rank at once
// (as a batch system sends it). Each time rank 0 writes the checkpoint and says "interrupted at"
// once, and the job ends with status 130; and mpirun, when it is the one interrupted, with its
// own status 1, which Open MPI records at the interrupt and keeps whatever the ranks report
// after. The resume carries the listing on to the one-process listing.
TEST(VampgenMpiOutput, AnInterruptFromAnySideEndsWithTheMessageAndTheCheckpoint) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const fs::path checkpoint = dir.path() / "job.ckpt", listing = dir.path() / "job.txt";
  const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // The top of fourteen digits, one thread a rank: seconds of work in small bands.
  const std::string range = "--range 70000000000000:100000000000000 --pairs";
  const std::string expected = [&] {
    int status = -1;
    Shell(Quote(VampgenProgram()) + " " + range + " >" + Quote((dir.path() / "one.txt").string()),
          &status);
    EXPECT_EQ(status, 0);
    return ReadFileText(dir.path() / "one.txt");
  }();
  ASSERT_GT(expected.size(), 1000000u);
  const std::string args = range + " --threads 1 --checkpoint " + Quote(checkpoint.string()) +
                           " --output " + Quote(listing.string());
  enum class Target { kTerminal, kMpirun, kRank0, kSearchingRank, kEveryRank };
  struct Case {
    const char* what;
    Target target;
    int signal;
    int status;
  } cases[] = {
      {"Ctrl-C at mpirun's terminal", Target::kTerminal, SIGINT, kStatusFailure},
      {"SIGINT to mpirun", Target::kMpirun, SIGINT, kStatusFailure},
      {"SIGTERM to mpirun", Target::kMpirun, SIGTERM, kStatusFailure},
      {"SIGTERM to rank 0", Target::kRank0, SIGTERM, kStatusInterrupted},
      {"SIGTERM to a searching rank", Target::kSearchingRank, SIGTERM, kStatusInterrupted},
      {"SIGTERM to every rank", Target::kEveryRank, SIGTERM, kStatusInterrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(checkpoint);
    fs::remove(listing);
    // mpirun in the foreground of a terminal of its own, as a user starts it.
    ProgramOnPty::Setup setup;
    setup.command = {"/bin/sh", "-c", MpirunCommand(4, "", args, out, err)};
    ProgramOnPty mpirun(setup);
    ASSERT_TRUE(Succeeded(mpirun.Start()));
    std::vector<std::pair<pid_t, int>> ranks;
    // Once every rank has its handlers and some work is saved.
    ASSERT_TRUE(WaitFor(
        [&] {
          ranks = RanksOf(mpirun.pid());
          const auto saved = vampgen::ReadCheckpoint(checkpoint);
          return ranks.size() == 4 &&
                 std::all_of(ranks.begin(), ranks.end(),
                             [](const auto& rank) { return Catches(rank.first, SIGTERM); }) &&
                 saved && *saved && (*saved)->next > 70000000000000u;
        },
        60s, 5ms))
        << ReadFileText(err);
    for (const auto& [pid, rank] : ranks) {
      if ((c.target == Target::kRank0 && rank == 0) ||
          (c.target == Target::kSearchingRank && rank == 2) || c.target == Target::kEveryRank)
        kill(pid, c.signal);
    }
    if (c.target == Target::kMpirun) kill(mpirun.pid(), c.signal);
    if (c.target == Target::kTerminal) mpirun.Type("\x03");
    const int status = mpirun.WaitForExit(30s);
    ASSERT_NE(status, -1) << "the job did not end within 30 s";
    const std::string said = ReadFileText(err);
    EXPECT_EQ(status, c.status) << said;
    EXPECT_EQ(Occurrences(said, "vampgen: interrupted at "), 1u) << said;
    EXPECT_NE(said.find(". Run the same command again to resume.\n"), std::string::npos) << said;
    const auto saved = vampgen::ReadCheckpoint(checkpoint);
    ASSERT_TRUE(saved && *saved) << said;
    EXPECT_LT((*saved)->next, 100000000000000u) << "the job ended before it was stopped";
    for (const auto& [pid, rank] : ranks)
      EXPECT_TRUE(WaitFor([&] { return Gone(pid); }, 5s)) << "rank " << rank << " lives on";
    int resumed = -1;
    Shell(MpirunCommand(4, "", args, out, err), &resumed);
    ASSERT_EQ(resumed, 0) << ReadFileText(err);
    EXPECT_TRUE(ReadFileText(listing) == expected) << "the resumed listing differs";
  }
}

}  // namespace
}  // namespace vampires::testing
