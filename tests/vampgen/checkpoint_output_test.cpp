// A checkpoint names the listing it belongs to, so that no resume can write into another file or
// carry on a file that changed, and the files of a checkpointed run are told apart as files, not
// as spellings of names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/child_process.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/vampgen_in_process.hpp"
#include "tests/support/work_dir.hpp"
#include "vampgen/cli/vampgen_cli.hpp"
#include "vampgen/run/checkpoint.hpp"
#include "vampgen/run/content_hash.hpp"

namespace vampires::vampgen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::ToolRun;
using testing::Vampgen;

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

void Overwrite(const fs::path& path, std::uint64_t at, char byte) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(at));
  file.put(byte);
}

const std::vector<std::string> kListing = {"--digits",    "10",           "--pairs", "--output",
                                           "listing.txt", "--checkpoint", "run.ckpt"};

// The checkpointed ten-digit listing, finished; a resume of it checks the file as any resume does.
struct FinishedListing {
  testing::ScopedWorkDir dir;
  std::string listing, checkpoint;
  FinishedListing() {
    const ToolRun run = Vampgen(kListing);
    EXPECT_EQ(run.status, kStatusOk) << run.err;
    listing = testing::ReadFileText("listing.txt");
    checkpoint = testing::ReadFileText("run.ckpt");
    EXPECT_GT(listing.size(), 1000000u);
  }
};

std::vector<std::string> WithOutput(const std::string& output) {
  std::vector<std::string> args = kListing;
  args[4] = output;
  return args;
}

// Resumes onto any other file, or onto the listing after it changed, are refused and write
// nothing: the file the run is pointed at stays exactly as it was.
TEST(CheckpointOutput, AResumeOntoAnotherOrAChangedFileIsRefusedAndWritesNothing) {
  FinishedListing run;
  const std::string precious = [] {
    std::string text;
    for (int i = 1; i <= 300000; ++i) text += std::to_string(i) + '\n';
    return text;
  }();
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::string output;  // given as --output
    std::string message;
  } cases[] = {
      {"an unrelated file", [&] { run.dir.Write("precious.txt", precious); }, "precious.txt",
       "vampgen: the output precious.txt is not the file of this run: the checkpoint run.ckpt "
       "was written for " +
           (run.dir.path() / "listing.txt").string() + " (device "},
      {"a copy of the listing elsewhere", [&] { fs::copy_file("listing.txt", "copy.txt"); },
       "copy.txt", "the output copy.txt is not the file of this run"},
      {"the listing with a byte changed", [&] { Overwrite("listing.txt", 500000, 'x'); },
       "listing.txt",
       "vampgen: the output listing.txt has changed since the checkpoint run.ckpt was written: "
       "its first " +
           std::to_string(run.listing.size()) + " bytes are not the listing"},
      {"the listing cut short", [] { fs::resize_file("listing.txt", 1000); }, "listing.txt",
       "(it holds only 1000)"},
      // A finished run wrote nothing after its last checkpoint: what follows is someone's.
      {"the finished listing with notes appended",
       [] { std::ofstream("listing.txt", std::ios::app) << "notes\n"; }, "listing.txt",
       "vampgen: the output listing.txt has changed since the checkpoint run.ckpt was written: it "
       "holds 6 bytes after the " +
           std::to_string(run.listing.size()) + " of the finished listing; it is left as it is"},
      {"the listing gone", [] { fs::remove("listing.txt"); }, "listing.txt",
       "the output listing.txt is not there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.dir.Write("listing.txt", run.listing);
    c.fault();
    const std::set<std::string> before = FilesIn(run.dir.path());
    const std::string held = testing::ReadFileText(c.output);
    const ToolRun resumed = Vampgen(WithOutput(c.output));
    EXPECT_EQ(resumed.status, kStatusFailure);
    EXPECT_NE(resumed.err.find(c.message), std::string::npos) << resumed.err;
    EXPECT_TRUE(testing::ReadFileText(c.output) == held) << "the file was written";
    EXPECT_EQ(FilesIn(run.dir.path()), before);
    EXPECT_EQ(testing::ReadFileText("run.ckpt"), run.checkpoint);
    fs::remove("copy.txt");
  }
}

// The listing moved with its checkpoint is still the listing: renamed (the same file), or put back
// in its place as a copy (a restore, another mount). Bytes past those the checkpoint of an
// unfinished run covers are what the killed run wrote after it, and go.
TEST(CheckpointOutput, TheListingMovedOrPutBackOrLongerResumes) {
  struct Case {
    const char* what;
    std::function<void(const FinishedListing&)> move;
    std::string output;
  } cases[] = {
      {"renamed", [](const FinishedListing&) { fs::rename("listing.txt", "moved.txt"); },
       "moved.txt"},
      {"a copy put in its place",
       [](const FinishedListing&) {
         // The original kept under another name, so that the copy cannot take its inode number.
         fs::create_hard_link("listing.txt", "original.txt");
         fs::copy_file("listing.txt", "copy.txt");
         fs::rename("copy.txt", "listing.txt");
       },
       "listing.txt"},
      {"with more written after the checkpoint",
       [](const FinishedListing& run) {
         // The checkpoint of a run killed in its one band, before any of it was counted: all of
         // the listing is what the killed run wrote after it.
         std::optional<Checkpoint> started = ParseCheckpoint(run.checkpoint);
         ASSERT_TRUE(started && started->output);
         started->next = 1000000000;
         started->numbers = started->pairs = started->tested = started->outputBytes = 0;
         started->output->hash = ContentHash().Value();
         ASSERT_TRUE(WriteCheckpoint("run.ckpt", *started));
         run.dir.Write("listing.txt", run.listing + "10000000000 1 2\n1");
       },
       "listing.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FinishedListing run;
    c.move(run);
    const ToolRun resumed = Vampgen(WithOutput(c.output));
    EXPECT_EQ(resumed.status, kStatusOk) << resumed.err;
    EXPECT_TRUE(testing::ReadFileText(c.output) == run.listing) << "the listing differs";
  }
}

// A checkpoint of a run that printed to standard output does not take an output file on resume,
// nor one that wrote to a file go without it.
TEST(CheckpointOutput, TheOutputGivenMustBeTheOneOfTheCheckpoint) {
  testing::ScopedWorkDir dir;
  ASSERT_EQ(Vampgen({"--digits", "8", "--checkpoint", "plain.ckpt"}).status, kStatusOk);
  ASSERT_EQ(
      Vampgen({"--digits", "8", "--checkpoint", "filed.ckpt", "--output", "count.txt"}).status,
      kStatusOk);
  EXPECT_EQ(testing::ReadFileText("count.txt"), "3228\n");
  const ToolRun toFile =
      Vampgen({"--digits", "8", "--checkpoint", "plain.ckpt", "--output", "new.txt"});
  EXPECT_EQ(toFile.status, kStatusFailure);
  EXPECT_NE(toFile.err.find("is of a run that printed to standard output, not to new.txt"),
            std::string::npos)
      << toFile.err;
  EXPECT_FALSE(fs::exists("new.txt"));
  const ToolRun toStdout = Vampgen({"--digits", "8", "--checkpoint", "filed.ckpt"});
  EXPECT_EQ(toStdout.status, kStatusFailure);
  EXPECT_EQ(toStdout.out, "");
  EXPECT_NE(toStdout.err.find("give --output " + (dir.path() / "count.txt").string()),
            std::string::npos)
      << toStdout.err;
  // The same command again gives the count again.
  EXPECT_EQ(
      Vampgen({"--digits", "8", "--checkpoint", "filed.ckpt", "--output", "count.txt"}).status,
      kStatusOk);
  EXPECT_EQ(testing::ReadFileText("count.txt"), "3228\n");
}

// --output and --checkpoint are compared as files: under any spelling, through links (dangling
// ones followed too, to where a file would be made), and with the files the checkpoint keeps
// beside it. A usage error (status 2), before anything is made or written.
TEST(CheckpointOutput, TheSameFileUnderAnyNameIsRefusedBeforeAnyWork) {
  testing::ScopedWorkDir dir;
  const std::string here = dir.path().string();
  fs::create_directory("sub");
  fs::create_directory_symlink("sub", "linked-sub");
  fs::create_symlink("X", "dangling-to-X");
  fs::create_symlink("dangling-to-X", "chain-to-X");
  fs::create_symlink(here + "/sub/../X.lock", "dangling-to-lock");
  fs::create_symlink(".X.vampgen-abc123", "dangling-to-temporary");
  struct Case {
    std::string output, checkpoint;
    bool checkpointThere;  // the checkpoint written by an earlier run
    std::string message;
  } cases[] = {
      {"./X", "X", false, "--output ./X and --checkpoint X are the same file"},
      {here + "/X", "X", false, "are the same file"},
      {"sub/../X", "X", false, "are the same file"},
      {"X", "./sub/../X", true, "are the same file"},
      {"hard-link", "X", true, "--output hard-link and --checkpoint X are the same file"},
      {"soft-link", "X", true, "are the same file"},
      {"dangling-to-X", "X", false, "--output dangling-to-X and --checkpoint X are the same file"},
      {"chain-to-X", "X", false, "are the same file"},
      {"X", "dangling-to-X", false, "are the same file"},
      {"linked-sub/Z", "sub/Z", false, "are the same file"},
      {"X.lock", "X", false, "--output X.lock is one of the files that the checkpoint X keeps"},
      {"./sub/../X.lock", "X", false, "is one of the files that the checkpoint X keeps"},
      {"dangling-to-lock", "X", false, "is one of the files that the checkpoint X keeps"},
      {".X.vampgen-abc123", "X", false, "is one of the files that the checkpoint X keeps"},
      {"dangling-to-temporary", "X", false, "is one of the files that the checkpoint X keeps"},
      // Beside the file itself, where the checkpoint is a link to it.
      {".X.vampgen-abc123", "soft-link", true,
       "is one of the files that the checkpoint soft-link keeps"},
      {"X.lock", "dangling-to-X", false, "is one of the files that the checkpoint dangling-to-X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + c.checkpoint);
    fs::remove_all("X");
    fs::remove("hard-link");
    fs::remove("soft-link");
    if (c.checkpointThere) {
      ASSERT_EQ(Vampgen({"--digits", "8", "--pairs", "--checkpoint", "X", "--output", "Y"}).status,
                kStatusOk);
      fs::create_hard_link("X", "hard-link");
      fs::create_symlink("X", "soft-link");
    }
    const std::string saved = testing::ReadFileText("X");
    const std::set<std::string> before = FilesIn(dir.path());
    const ToolRun run =
        Vampgen({"--digits", "8", "--pairs", "--checkpoint", c.checkpoint, "--output", c.output});
    EXPECT_EQ(run.status, kStatusUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(dir.path()), before);
    EXPECT_EQ(FilesIn(dir.path() / "sub"), std::set<std::string>{});
    EXPECT_EQ(testing::ReadFileText("X"), saved);
  }
}

// A checkpointed listing needs a file that can be synced and carried on: a FIFO or a device is
// refused before any work, at once (a FIFO is not waited on). Without --checkpoint they do.
TEST(CheckpointOutput, APipeOrDeviceIsRefusedWithACheckpointAndTakenWithout) {
  testing::ScopedWorkDir dir;
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const std::string program = (fs::path(VAMPIRES_RUN_DIR) / "vampgen").string();
  for (const char* output : {"fifo", "/dev/null"}) {
    SCOPED_TRACE(output);
    testing::ChildProcess child;
    testing::ChildLaunch launch;
    launch.command = {"/bin/sh", "-c",
                      "exec " + testing::Quote(program) +
                          " --digits 12 --pairs --checkpoint c.ckpt --output " + output +
                          " 2>err.txt"};
    ASSERT_TRUE(testing::Succeeded(child.Start(launch)));
    EXPECT_EQ(child.Wait(5s), std::optional<int>(kStatusFailure)) << "not refused at once";
    const std::string err = testing::ReadFileText("err.txt");
    EXPECT_NE(err.find(std::string("vampgen: the output ") + output + " is a "), std::string::npos)
        << err;
    EXPECT_NE(err.find("a listing with --checkpoint must go to a regular file, which is synced to "
                       "disk before each checkpoint and carried on by a resume"),
              std::string::npos)
        << err;
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"err.txt", "fifo"}));
  }
  std::string received;
  std::thread reader([&] { received = testing::ReadFileText("fifo"); });
  const ToolRun piped = Vampgen({"--digits", "8", "--pairs", "--output", "fifo"});
  reader.join();
  EXPECT_EQ(piped.status, kStatusOk) << piped.err;
  EXPECT_EQ(received, Vampgen({"--digits", "8", "--pairs"}).out);
  EXPECT_EQ(Vampgen({"--digits", "8", "--pairs", "--output", "/dev/null"}).status, kStatusOk);
}

// A checkpoint holds whole stretches of bands only; one written before the first stretch is done
// (interrupted in it) holds no band, but still names its listing, so that the resume carries the
// listing on.
TEST(CheckpointOutput, AnInterruptBeforeTheFirstStretchIsDoneResumesTheListing) {
  testing::ScopedWorkDir dir;
  // Two bands at the bottom of 14 digits, one stretch: seconds of work on one thread.
  const std::vector<std::string> range = {"--range", "10000000000000:10225000000000", "--pairs"};
  std::vector<std::string> args = range;
  args.insert(args.end(), {"--output", "listing.txt", "--checkpoint", "run.ckpt"});
  {
    std::jthread interrupter([] {
      std::this_thread::sleep_for(1s);
      kill(getpid(), SIGINT);
    });
    std::vector<std::string> oneThread = args;
    oneThread.insert(oneThread.end(), {"--threads", "1"});
    const ToolRun run = Vampgen(oneThread);
    ASSERT_EQ(run.status, kStatusInterrupted) << run.err;
  }
  const auto saved = ReadCheckpoint("run.ckpt");
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->next, 10000000000000u) << "the first stretch was done; nothing to show";
  const ToolRun resumed = Vampgen(args);
  ASSERT_EQ(resumed.status, kStatusOk) << resumed.err;
  EXPECT_TRUE(testing::ReadFileText("listing.txt") == Vampgen(range).out)
      << "the resumed listing differs";
}

}  // namespace
}  // namespace vampires::vampgen
