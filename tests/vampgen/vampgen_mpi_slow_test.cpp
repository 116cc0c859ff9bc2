// vampgen spread over four MPI ranks on this machine (Open MPI's mpirun, oversubscribed): the same
// counts and listings as one process, a job that loses a rank resumes from its checkpoint, and one
// that loses its coordinator, rank 0, ends within seconds, again and again.
// Labelled slow (whole twelve-digit runs and seconds of fourteen-digit work): the sanitizer run
// leaves them out, `make test` runs them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/support/child_process.hpp"
#include "tests/support/mpi_job.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/work_dir.hpp"
#include "vampgen/run/checkpoint.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::testing {
namespace {

using namespace std::chrono_literals;

using testing::MpirunCommand;

std::string MpirunCommand(int ranks, const std::string& args, const std::filesystem::path& out,
                          const std::filesystem::path& err) {
  return MpirunCommand(ranks, "", args, out, err);
}

std::string OneProcess(const std::string& args, const std::filesystem::path& out) {
  int status = -1;
  Shell(Quote(VampgenProgram()) + " " + args + " >" + Quote(out.string()), &status);
  EXPECT_EQ(status, 0) << args;
  return ReadFileText(out);
}

std::string Mpirun(const std::string& args, const std::filesystem::path& out,
                   const std::filesystem::path& err) {
  int status = -1;
  Shell(MpirunCommand(4, args, out, err), &status);
  EXPECT_EQ(status, 0) << args << "\n" << ReadFileText(err);
  return ReadFileText(out);
}

// A listing of four ranks: it goes to --output `listing` (never through mpirun's forwarding).
std::string MpirunListing(const std::string& args, const std::filesystem::path& listing,
                          const std::filesystem::path& err) {
  const std::filesystem::path out = listing.parent_path() / "stdout.txt";
  Mpirun(args + " --output " + Quote(listing.string()), out, err);
  EXPECT_EQ(ReadFileText(out), "") << "a listing on standard output";
  return ReadFileText(listing);
}

// A piece of work rank 0 handed out, as VAMPGEN_MPI_TRACE names it.
struct Piece {
  int rank = 0;
  std::uint64_t first = 0, last = 0, of = 0;
};

// The pieces named in `err`, in the order they were handed out.
std::vector<Piece> PiecesTraced(const std::string& err) {
  std::vector<Piece> pieces;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    Piece p;
    char rest[2] = {};
    if (std::sscanf(line.c_str(), "vampgen: rank %d takes bands %lu to %lu of %lu%1s", &p.rank,
                    &p.first, &p.last, &p.of, rest) == 4)
      pieces.push_back(p);
  }
  return pieces;
}

// The distinct products of a "product a b" listing.
std::uint64_t NumbersListed(const std::string& listing) {
  std::istringstream lines(listing);
  std::uint64_t numbers = 0, last = 0;
  for (std::uint64_t product, a, b; lines >> product >> a >> b; last = product)
    numbers += product != last;
  return numbers;
}

TEST(VampgenMpi, TenDigitsOnFourRanksAsInOneProcess) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  EXPECT_EQ(Mpirun("--digits 10 --threads 2", out, err), "108454\n");
  EXPECT_EQ(Mpirun("--digits 10 --pair-count --candidates --threads 2", out, err), "112025\n");
  for (const char* args :
       {"--digits 10 --pairs --threads 2", "--digits 10 --numbers --shard 2/3 --threads 2"}) {
    SCOPED_TRACE(args);
    const std::string expected = OneProcess(args, dir.path() / "one.txt");
    EXPECT_GT(expected.size(), 10000u);
    EXPECT_TRUE(MpirunListing(args, dir.path() / "listing.txt", err) == expected)
        << "the listings differ";
  }
}

// At the top of 16 and 18 digits a band gives each first fang only a few hundred second fangs, so
// a rank takes a whole stretch of bands at a time: every piece rank 0 hands out is one stretch
// while the work lasts, and only a share of what is left near the end, so that no rank holds much
// while the others idle. The listings (slices cut inside bands) are the one-process listings.
TEST(VampgenMpi, AtTheTopOfALengthEachRankTakesWholeStretches) {
  SKIP_WITHOUT_MPI();
  struct Case {
    int digits;
    vampgen::ProductRange range;
    const char* output;
  } cases[] = {
      {16, {9900000000000000u, 10000000000000000u}, "--pair-count"},
      {16, {9990000000012345u, 9999990000000678u}, "--pairs"},
      {16, {9000000000000001u, 9000112500000001u}, "--numbers"},
      {18, {999900000000000017u, 1000000000000000000u}, "--pairs"},
  };
  constexpr int kSearchers = 3;
  ScopedWorkDir dir;
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  for (const Case& c : cases) {
    const std::string args = "--range " + std::to_string(c.range.low) + ":" +
                             std::to_string(c.range.high) + " " + c.output + " --threads 2";
    SCOPED_TRACE(args);
    const std::filesystem::path listing = dir.path() / "listing.txt";
    int status = -1;
    Shell("VAMPGEN_MPI_TRACE=1 " + MpirunCommand(kSearchers + 1, "-x VAMPGEN_MPI_TRACE",
                                                 args + " --output " + Quote(listing.string()), out,
                                                 err),
          &status);
    ASSERT_EQ(status, 0) << ReadFileText(err);
    EXPECT_TRUE(ReadFileText(listing) == OneProcess(args, dir.path() / "one.txt"))
        << "the results differ";

    const vampgen::SearchPlan plan(c.digits, c.range);
    const std::vector<Piece> pieces = PiecesTraced(ReadFileText(err));
    ASSERT_FALSE(pieces.empty()) << ReadFileText(err);
    std::uint64_t next = 0, wholeStretches = 0;
    std::set<int> ranks;
    for (const Piece& p : pieces) {
      SCOPED_TRACE("rank " + std::to_string(p.rank) + ", bands " + std::to_string(p.first) +
                   " to " + std::to_string(p.last));
      ranks.insert(p.rank);
      ASSERT_EQ(p.first, next) << "pieces in order, none left out";
      ASSERT_LE(p.first, p.last);
      EXPECT_EQ(p.of, plan.BandCount());
      const std::uint64_t bands = p.last - p.first + 1, stretch = plan.StretchAt(p.first);
      const std::uint64_t left = plan.BandCount() - p.first;
      EXPECT_LE(bands, stretch);
      if (left >= 2 * kSearchers * stretch) {
        EXPECT_EQ(bands, stretch) << "a whole stretch while the work lasts";
      } else {
        EXPECT_LE(bands, (left + 2 * kSearchers - 1) / (2 * kSearchers))
            << "near the end, no more than a share of what is left";
      }
      wholeStretches += bands == stretch;
      next = p.last + 1;
    }
    EXPECT_EQ(next, plan.BandCount());
    EXPECT_EQ(pieces.back().last - pieces.back().first, 0u) << "the last piece is one band";
    if (plan.BandCount() >= 4 * kSearchers * plan.StretchAt(0)) {
      EXPECT_EQ(ranks.size(), std::size_t{kSearchers}) << "every rank had work";
      EXPECT_GE(wholeStretches, 2u * kSearchers);
    }
  }
}

// What does not depend on the rank is told once for the job, by rank 0.
TEST(VampgenMpi, AnswersOfNoRankArePrintedOnce) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  EXPECT_EQ(Mpirun("--fangs 125460", out, err), "125460 = 204 x 615\n125460 = 246 x 510\n");
  EXPECT_EQ(Mpirun("--help", out, err), OneProcess("--help", dir.path() / "one.txt"));
  int status = 0;
  Shell(MpirunCommand(4, "--digits 7", out, err), &status);
  EXPECT_EQ(status, 2);
  const std::string complaint = ReadFileText(err);
  const auto first = complaint.find("vampgen: the digit count must be even");
  ASSERT_NE(first, std::string::npos) << complaint;
  EXPECT_EQ(complaint.find("vampgen: the digit count must be even", first + 1), std::string::npos)
      << complaint;
}

// The count follows from the listing: one run at twelve digits checks both.
TEST(VampgenMpi, TwelveDigitsOnFourRanksAsInOneProcess) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::string args = "--digits 12 --pairs --threads 2";
  const std::string listing =
      MpirunListing(args, dir.path() / "listing.txt", dir.path() / "err.txt");
  EXPECT_EQ(NumbersListed(listing), 4390670u);
  EXPECT_TRUE(listing == OneProcess(args, dir.path() / "one.txt")) << "the listings differ";
}

TEST(VampgenMpi, AJobThatLosesARankFailsAndResumesFromItsCheckpoint) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path checkpoint = dir.path() / "bands.ckpt";
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // Six bands of the 14-digit search's densest products, one thread a rank: seconds of work, so
  // that the job is still running when a rank dies (a whole 12-digit search takes about one).
  constexpr std::uint64_t kLow = 10000000000000u, kHigh = 10675000000000u;
  const std::string range = "--range " + std::to_string(kLow) + ":" + std::to_string(kHigh);
  const std::string args = range + " --threads 1 --checkpoint " + Quote(checkpoint.string());
  {
    ChildProcess job;
    ChildLaunch launch;
    launch.command = {"/bin/sh", "-c", MpirunCommand(4, args, out, err)};
    ASSERT_TRUE(testing::Succeeded(job.Start(launch)));
    // Once some work is saved, a searching rank dies.
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto saved = vampgen::ReadCheckpoint(checkpoint);
          return saved && *saved && (*saved)->next > kLow;
        },
        120s));
    std::vector<std::pair<pid_t, int>> ranks = RanksOf(job.pid());
    ASSERT_EQ(ranks.size(), 4u);
    for (const auto& [pid, rank] : ranks) {
      if (rank == 2) kill(pid, SIGKILL);
    }
    const std::optional<int> status = job.Wait(60s);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(ReadFileText(err).find("rank 2"), std::string::npos) << ReadFileText(err);
  }
  const auto saved = vampgen::ReadCheckpoint(checkpoint);
  ASSERT_TRUE(saved && *saved);
  EXPECT_LT((*saved)->next, kHigh) << "the job ended before the kill; nothing to resume";
  EXPECT_EQ(Mpirun(args, out, err), OneProcess(range, dir.path() / "one.txt"));
}

// A job stopped from outside (SIGTERM to rank 0, as mpirun passes a Ctrl-C on) at the top of 16
// digits, where a rank takes stretches of about thirty bands: its checkpoint holds exactly the
// bands below the product where it stopped (their counts, their listing and the candidate pairs
// they hold), and the resume carries it on to the one-process listing and the whole range's
// candidate pairs.
TEST(VampgenMpi, AJobStoppedAtTheTopOfALengthResumesExactly) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path checkpoint = dir.path() / "job.ckpt",
                              listing = dir.path() / "job.txt";
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // Two hundred bands from 9 x 10^15, one thread a rank: seconds of work a piece.
  constexpr vampgen::ProductRange kRange{9000000000000007u,
                                         9000000000000007u + 200 * 112500000000u};
  const auto rangeArg = [](std::uint64_t low, std::uint64_t high) {
    return "--range " + std::to_string(low) + ":" + std::to_string(high) + " --pairs";
  };
  const std::string args = rangeArg(kRange.low, kRange.high) + " --threads 1 --checkpoint " +
                           Quote(checkpoint.string()) + " --output " + Quote(listing.string());
  {
    ChildProcess job;
    ChildLaunch launch;
    launch.command = {"/bin/sh", "-c", MpirunCommand(4, args, out, err)};
    ASSERT_TRUE(Succeeded(job.Start(launch)));
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto saved = vampgen::ReadCheckpoint(checkpoint);
          return saved && *saved && (*saved)->next > kRange.low;
        },
        120s));
    pid_t coordinator = -1;
    for (const auto& [pid, rank] : RanksOf(job.pid()))
      if (rank == 0) coordinator = pid;
    ASSERT_GT(coordinator, 0);
    kill(coordinator, SIGTERM);
    const std::optional<int> status = job.Wait(60s);
    ASSERT_TRUE(status);
    ASSERT_EQ(*status, 130) << ReadFileText(err);
  }
  const auto saved = vampgen::ReadCheckpoint(checkpoint);
  ASSERT_TRUE(saved && *saved);
  const vampgen::Checkpoint& c = **saved;
  ASSERT_LT(c.next, kRange.high) << "the job ended before it was stopped; nothing to resume";
  const std::string below = OneProcess(rangeArg(kRange.low, c.next), dir.path() / "one.txt");
  EXPECT_TRUE(ReadFileText(listing).substr(0, c.outputBytes) == below)
      << "the listing that the checkpoint covers differs";
  EXPECT_EQ(c.pairs, static_cast<std::uint64_t>(std::count(below.begin(), below.end(), '\n')));
  EXPECT_EQ(c.numbers, NumbersListed(below));
  EXPECT_EQ(c.tested, vampgen::CandidatePairs(16, {kRange.low, c.next}));

  Mpirun(args, out, err);
  EXPECT_TRUE(ReadFileText(listing) ==
              OneProcess(rangeArg(kRange.low, kRange.high), dir.path() / "one.txt"))
      << "the resumed listing differs";
  const auto done = vampgen::ReadCheckpoint(checkpoint);
  ASSERT_TRUE(done && *done);
  EXPECT_EQ((*done)->next, kRange.high);
  EXPECT_EQ((*done)->tested, vampgen::CandidatePairs(16, kRange));
}

// Rank 0 killed at a random moment of each of twenty jobs: every job ends within 30 s, all of its
// ranks with it, and the checkpoint carries the listing on, so that the job run at last to its end
// gives the one-process listing byte for byte. A job that ends before its kill is checked too and
// started afresh.
TEST(VampgenMpi, LosingTheCoordinatorEndsTheJobAndTheCheckpointResumesIt) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::random_device::result_type seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::filesystem::path checkpoint = dir.path() / "job.ckpt",
                              listing = dir.path() / "job.txt";
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // The top of fourteen digits, one thread a rank: seconds of work in small bands, so that kills
  // fall at the start, in the middle with work saved, and at the end of jobs.
  const std::string range = "--range 70000000000000:100000000000000 --pairs";
  const std::string expected = OneProcess(range + " --threads 4", dir.path() / "one.txt");
  ASSERT_GT(expected.size(), 1000000u);
  const std::string args = range + " --threads 1 --checkpoint " + Quote(checkpoint.string()) +
                           " --output " + Quote(listing.string());
  int kills = 0, finished = 0, advanced = 0;
  std::uint64_t lastNext = 0;
  for (int job = 0; kills < 20 && job < 40; ++job) {
    SCOPED_TRACE("job " + std::to_string(job) + ", after " + std::to_string(kills) + " kills");
    ChildProcess mpirun;
    ChildLaunch launch;
    launch.command = {"/bin/sh", "-c", MpirunCommand(4, args, out, err)};
    ASSERT_TRUE(Succeeded(mpirun.Start(launch)));
    const auto started = std::chrono::steady_clock::now();
    const auto moment =
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 5000)(random));
    std::vector<std::pair<pid_t, int>> ranks;
    pid_t coordinator = -1;
    // The ranks are known once mpirun has started them all; rank 0 dies at the chosen moment.
    WaitFor(
        [&] {
          if (mpirun.Poll()) return true;
          if (coordinator < 0) {
            ranks = RanksOf(mpirun.pid());
            for (const auto& [pid, rank] : ranks)
              if (rank == 0 && ranks.size() == 4) coordinator = pid;
          }
          return coordinator > 0 && std::chrono::steady_clock::now() - started >= moment;
        },
        30s, 5ms);
    if (mpirun.Poll()) {
      ASSERT_EQ(*mpirun.Poll(), 0) << ReadFileText(err);
      ++finished;
      EXPECT_TRUE(ReadFileText(listing) == expected) << "the resumed listing differs";
      std::filesystem::remove(checkpoint);
      std::filesystem::remove(listing);
      continue;
    }
    ASSERT_GT(coordinator, 0) << "no rank 0 after 30 s";
    kill(coordinator, SIGKILL);
    ++kills;
    const std::optional<int> status = mpirun.Wait(30s);
    ASSERT_TRUE(status) << "the job did not end within 30 s of losing rank 0\n"
                        << ReadFileText(err);
    for (const auto& [pid, rank] : ranks)
      EXPECT_TRUE(WaitFor([&] { return Gone(pid); }, 5s)) << "rank " << rank << " lives on";
    const auto saved = vampgen::ReadCheckpoint(checkpoint);
    EXPECT_TRUE(saved) << saved.error();
    if (saved && *saved && (*saved)->next > lastNext) {
      ++advanced;
      lastNext = (*saved)->next;
    }
    if (*status == 0) {
      lastNext = 0;
      // Rank 0 had finished the job just before its kill: then the listing must be whole.
      ++finished;
      EXPECT_TRUE(ReadFileText(listing) == expected) << "a job said it succeeded; listing differs";
      std::filesystem::remove(checkpoint);
      std::filesystem::remove(listing);
    }
  }
  EXPECT_EQ(kills, 20);
  Mpirun(args, out, err);
  EXPECT_TRUE(ReadFileText(listing) == expected) << "the resumed listing differs";
  std::cout << kills << " coordinators killed, " << advanced << " after work was saved, "
            << finished << " jobs ended before or at their kill\n";
}

// A rank that falls silent without dying (stopped here; a node gone from the network, a hang) is
// noticed by the others: the searching ranks end when rank 0 is silent, rank 0 ends the job when a
// searching rank is, within seconds. mpirun alone would wait for ever.
TEST(VampgenMpi, ARankThatFallsSilentEndsTheJobWithinSeconds) {
  SKIP_WITHOUT_MPI();
  struct Case {
    int stopped;
    std::string message;
  } cases[] = {
      {0, "has heard nothing from the coordinator (rank 0) for 10 s: it is taken as lost"},
      {2, "vampgen: rank 2 has been silent for 10 s: it is taken as lost, and the job ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.stopped) + " stopped");
    ScopedWorkDir dir;
    const std::filesystem::path checkpoint = dir.path() / "job.ckpt";
    const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    const std::string range = "--range 10000000000000:10675000000000";
    const std::string args = range + " --threads 1 --checkpoint " + Quote(checkpoint.string());
    ChildProcess mpirun;
    ChildLaunch launch;
    launch.command = {"/bin/sh", "-c", MpirunCommand(4, args, out, err)};
    ASSERT_TRUE(Succeeded(mpirun.Start(launch)));
    std::vector<std::pair<pid_t, int>> ranks;
    ASSERT_TRUE(WaitFor(
        [&] {
          ranks = RanksOf(mpirun.pid());
          const auto saved = vampgen::ReadCheckpoint(checkpoint);
          return ranks.size() == 4 && saved && *saved;
        },
        60s));
    pid_t stopped = -1;
    for (const auto& [pid, rank] : ranks)
      if (rank == c.stopped) stopped = pid;
    ASSERT_GT(stopped, 0);
    kill(stopped, SIGSTOP);
    const std::optional<int> status = mpirun.Wait(30s);
    if (!Gone(stopped)) {  // mpirun left it stopped
      kill(stopped, SIGKILL);
      kill(stopped, SIGCONT);
    }
    ASSERT_TRUE(status) << "the job did not end within 30 s of the silence";
    EXPECT_NE(*status, 0);
    EXPECT_NE(ReadFileText(err).find(c.message), std::string::npos) << ReadFileText(err);
    for (const auto& [pid, rank] : ranks)
      EXPECT_TRUE(WaitFor([&] { return Gone(pid); }, 5s)) << "rank " << rank << " lives on";
    EXPECT_EQ(Mpirun(args, out, err), OneProcess(range, dir.path() / "one.txt"));
  }
}

// A rank stopped once it has no more work, while the others finish the job: rank 0 would wait in
// MPI_Finalize for it for ever. It is taken as lost like any silent rank, and the job ends within
// seconds, its results written.
TEST(VampgenMpi, ARankStoppedWithNoWorkLeftDoesNotHoldTheJob) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path checkpoint = dir.path() / "job.ckpt";
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // One band, one thread a rank: one rank searches it for seconds, the other two have nothing.
  // The first band of 18 digits is about 8 s of work on one thread, so the stop below comes while
  // it is searched. A rank stopped once the job has closed (after the last word between the ranks)
  // holds mpirun whatever the ranks do; a 14-digit band, 1.6 s, let the stop come that late.
  const std::string range = "--range 100000000000000000:100001125000000000";
  const std::string args = range + " --threads 1 --checkpoint " + Quote(checkpoint.string());
  ChildProcess mpirun;
  ChildLaunch launch;
  launch.command = {
      "/bin/sh", "-c",
      "VAMPGEN_MPI_TRACE=1 " + MpirunCommand(4, "-x VAMPGEN_MPI_TRACE", args, out, err)};
  ASSERT_TRUE(Succeeded(mpirun.Start(launch)));
  std::vector<std::pair<pid_t, int>> ranks;
  std::vector<Piece> pieces;
  ASSERT_TRUE(WaitFor(
      [&] {
        ranks = RanksOf(mpirun.pid());
        pieces = PiecesTraced(ReadFileText(err));
        return ranks.size() == 4 && !pieces.empty();
      },
      60s));
  ASSERT_EQ(pieces.size(), 1u);
  pid_t stopped = -1;
  int idle = 0;
  for (const auto& [pid, rank] : ranks) {
    if (rank != 0 && rank != pieces[0].rank) std::tie(stopped, idle) = std::pair(pid, rank);
  }
  ASSERT_GT(stopped, 0);
  std::this_thread::sleep_for(500ms);  // its request answered
  kill(stopped, SIGSTOP);
  const std::optional<int> status = mpirun.Wait(30s);
  if (!Gone(stopped)) {
    kill(stopped, SIGKILL);
    kill(stopped, SIGCONT);
  }
  ASSERT_TRUE(status) << "the job did not end within 30 s of the silence\n" << ReadFileText(err);
  EXPECT_NE(*status, 0);
  EXPECT_NE(ReadFileText(err).find("vampgen: rank " + std::to_string(idle) +
                                   " has been silent for 10 s: it is taken as lost, and the job "
                                   "ends"),
            std::string::npos)
      << ReadFileText(err);
  for (const auto& [pid, rank] : ranks)
    EXPECT_TRUE(WaitFor([&] { return Gone(pid); }, 5s)) << "rank " << rank << " lives on";
  EXPECT_EQ(Mpirun(args, out, err), OneProcess(range, dir.path() / "one.txt"));
}

// A job stopped from outside without a checkpoint says so: nothing of its work is kept.
TEST(VampgenMpi, AJobStoppedWithoutACheckpointSaysNothingIsKept) {
  SKIP_WITHOUT_MPI();
  ScopedWorkDir dir;
  const std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  ChildProcess mpirun;
  ChildLaunch launch;
  launch.command = {
      "/bin/sh", "-c",
      MpirunCommand(4, "--range 10000000000000:10675000000000 --threads 1", out, err)};
  ASSERT_TRUE(Succeeded(mpirun.Start(launch)));
  std::vector<std::pair<pid_t, int>> ranks;
  ASSERT_TRUE(WaitFor([&] { return (ranks = RanksOf(mpirun.pid())).size() == 4; }, 60s));
  pid_t coordinator = -1;
  for (const auto& [pid, rank] : ranks)
    if (rank == 0) coordinator = pid;
  // Once rank 0 searches, it catches SIGINT (and SIGTERM) to stop cleanly.
  ASSERT_TRUE(WaitFor([&] { return Catches(coordinator, SIGINT); }, 30s));
  kill(coordinator, SIGTERM);
  const std::optional<int> status = mpirun.Wait(30s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 130) << ReadFileText(err);
  EXPECT_NE(ReadFileText(err).find(" of the work (candidate pairs tested); without --checkpoint "
                                   "none of it is kept.\n"),
            std::string::npos)
      << ReadFileText(err);
  EXPECT_EQ(ReadFileText(out), "");
}

}  // namespace
}  // namespace vampires::testing
