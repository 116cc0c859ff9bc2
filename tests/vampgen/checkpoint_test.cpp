#include "vampgen/run/checkpoint.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/support/vampgen_in_process.hpp"
#include "tests/support/work_dir.hpp"
#include "vampgen/cli/vampgen_cli.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {
namespace {

using namespace std::chrono_literals;

Checkpoint Sample() {
  Checkpoint c;
  c.run = "digits=12 range=100000000000:1000000000000 candidates=no output=counts";
  c.next = 212500000000;
  c.numbers = 1234567;
  c.pairs = 1240000;
  c.tested = 987654321012;
  return c;
}
const Checkpoint kSample = Sample();

using testing::ToolRun;
using testing::Vampgen;

// The vampgen program run to its end or for `limit` at most (then killed): its status (128 + the
// signal when one ended it), its standard error and its peak memory.
struct MeasuredRun {
  int status = -1;
  bool ended = false;
  std::string err;
  long peakKiB = 0;
};

MeasuredRun RunProgram(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  const std::filesystem::path errFile = std::filesystem::current_path() / "program-err.txt";
  std::vector<std::string> argv{(std::filesystem::path(VAMPIRES_RUN_DIR) / "vampgen").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDWR);
    dup2(none, 0);
    dup2(none, 1);
    dup2(err, 2);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  MeasuredRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      run.err = testing::ReadFileText(errFile);
      return run;
    }
    std::this_thread::sleep_for(5ms);
  }
  run.ended = true;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = testing::ReadFileText(errFile);
  run.peakKiB = usage.ru_maxrss;
  return run;
}

TEST(Checkpoint, ReadsBackWhatItWrites) {
  Checkpoint withOutput = kSample;
  withOutput.run = "digits=12 range=100000000000:1000000000000 candidates=no output=pairs";
  withOutput.outputBytes = 123456789;
  // A path with a blank, a line end, a per cent sign and a byte beyond ASCII.
  withOutput.output = OutputMark{65024, 10952787, 0x8ec9f6a8dc578430, "/tmp/a b\n%\xe9.txt"};
  testing::ScopedWorkDir dir;
  for (const Checkpoint& sample : {kSample, withOutput}) {
    SCOPED_TRACE(sample.run);
    EXPECT_EQ(ParseCheckpoint(FormatCheckpoint(sample)), sample);
    ASSERT_TRUE(WriteCheckpoint(dir.path() / "run.ckpt", sample));
    const auto loaded = ReadCheckpoint(dir.path() / "run.ckpt");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, sample);
    // Written through a temporary file that the rename takes away.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  const auto none = ReadCheckpoint(dir.path() / "none");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

// Any change of a byte, a cut or an addition makes the file one not to trust.
TEST(Checkpoint, DamagedTextIsRefused) {
  Checkpoint withOutput = kSample;
  withOutput.output = OutputMark{1, 2, 3, "/x/y"};
  for (const Checkpoint& sample : {kSample, withOutput}) {
    const std::string text = FormatCheckpoint(sample);
    for (std::size_t at = 0; at < text.size(); ++at) {
      std::string damaged = text;
      damaged[at] = damaged[at] == '7' ? '8' : '7';
      EXPECT_FALSE(ParseCheckpoint(damaged)) << "byte " << at;
    }
    for (const std::string& damaged :
         {std::string(), text.substr(0, text.size() - 1), text.substr(0, text.size() / 2),
          text + "\n", text + text, "x" + text}) {
      EXPECT_FALSE(ParseCheckpoint(damaged)) << damaged;
    }
  }
}

TEST(Checkpoint, AFinishedRunGivesItsResultAgainAndTakesItsLockFileAway) {
  testing::ScopedWorkDir dir;
  const std::string file = (dir.path() / "ten.ckpt").string();
  const ToolRun first = Vampgen({"--digits", "10", "--checkpoint", file, "--threads", "3"});
  ASSERT_EQ(first.status, kStatusOk) << first.err;
  EXPECT_EQ(first.out, "108454\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".lock"));
  const auto saved = ReadCheckpoint(file);
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->next, 10000000000u);
  EXPECT_EQ((*saved)->numbers, 108454u);
  EXPECT_EQ((*saved)->pairs, 108626u);
  EXPECT_FALSE((*saved)->output);
  EXPECT_EQ(Vampgen({"--digits", "10", "--checkpoint", file}).out, "108454\n");
  EXPECT_EQ(Vampgen({"--digits", "10", "--pair-count", "--checkpoint", file}).out, "108626\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Checkpoint, OneOfAnotherRunOrDamagedIsRefused) {
  testing::ScopedWorkDir dir;
  const std::string file = (dir.path() / "eight.ckpt").string();
  ASSERT_EQ(Vampgen({"--digits", "8", "--checkpoint", file}).status, kStatusOk);
  const std::string saved = testing::ReadFileText(file);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--digits", "10", "--checkpoint", file},
       "(digits=8 range=10000000:100000000 candidates=no output=counts)"},
      {{"--digits", "8", "--candidates", "--checkpoint", file},
       "not of this one (digits=8 range=10000000:100000000 candidates=yes"},
      {{"--digits", "8", "--shard", "1/2", "--checkpoint", file},
       "not of this one (digits=8 range=10000000:"},
      {{"--range", "10000000:50000000", "--checkpoint", file},
       "not of this one (digits=8 range=10000000:50000000"},
      {{"--digits", "8", "--pairs", "--checkpoint", file, "--output", file + ".txt"},
       "output=pairs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    const ToolRun run = Vampgen(c.args);
    EXPECT_EQ(run.status, kStatusFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("vampgen: the checkpoint " + file + " is of another run", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(testing::ReadFileText(file), saved);  // left as it was
    EXPECT_FALSE(std::filesystem::exists(file + ".txt"));
  }
  std::string damaged = saved;
  damaged[damaged.find("numbers ") + 8] ^= 1;
  dir.Write("eight.ckpt", damaged);
  const ToolRun run = Vampgen({"--digits", "8", "--checkpoint", file});
  EXPECT_EQ(run.status, kStatusFailure);
  EXPECT_NE(run.err.find("is damaged or not a vampgen checkpoint; it is not trusted"),
            std::string::npos)
      << run.err;
}

// A checkpoint of the format before the output file was recorded: good for a count, which writes
// no file it could damage; refused, with the file left alone, where an output file is given.
TEST(Checkpoint, AnOlderFormatResumesOnlyWithoutAnOutputFile) {
  testing::ScopedWorkDir dir;
  const std::string body =
      "vampgen checkpoint 1\nrun digits=8 range=10000000:100000000 candidates=no output=counts\n"
      "next 100000000\nnumbers 3228\npairs 3243\ntested 1000\noutput-bytes 0\n";
  std::uint64_t sum = 14695981039346656037ull;  // FNV-1a, as the format has it
  for (const unsigned char c : body) sum = (sum ^ c) * 1099511628211ull;
  char check[32];
  std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(sum));
  dir.Write("old.ckpt", body + check);
  const ToolRun count = Vampgen({"--digits", "8", "--checkpoint", "old.ckpt"});
  EXPECT_EQ(count.status, kStatusOk) << count.err;
  EXPECT_EQ(count.out, "3228\n");
  const auto rewritten = ReadCheckpoint("old.ckpt");  // now in the present format
  ASSERT_TRUE(rewritten && *rewritten);
  EXPECT_FALSE((*rewritten)->outputUnknown);

  dir.Write("old.ckpt", body + check);
  dir.Write("count.txt", "keep me\n");
  const ToolRun refused =
      Vampgen({"--digits", "8", "--checkpoint", "old.ckpt", "--output", "count.txt"});
  EXPECT_EQ(refused.status, kStatusFailure);
  EXPECT_NE(refused.err.find("was written by an older vampgen"), std::string::npos) << refused.err;
  EXPECT_EQ(testing::ReadFileText("count.txt"), "keep me\n");
}

// A second run on a checkpoint in use is refused, and leaves it alone.
TEST(Checkpoint, OneInUseByAnotherRunIsRefused) {
  testing::ScopedWorkDir dir;
  const std::string file = (dir.path() / "busy.ckpt").string();
  const int other = open((file + ".lock").c_str(), O_RDWR | O_CREAT, 0644);  // the other run's lock
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  const ToolRun refused = Vampgen({"--digits", "8", "--checkpoint", file});
  EXPECT_EQ(refused.status, kStatusFailure);
  EXPECT_EQ(refused.err,
            "vampgen: the checkpoint " + file +
                " is in use by another vampgen run; wait for it to end, or give another file\n");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(file + ".lock"));  // the other run's, still there
  close(other);
  EXPECT_EQ(Vampgen({"--digits", "8", "--checkpoint", file}).out, "3228\n");
}

// Beside the checkpoint, only what a dead run of vampgen left is cleared away: a temporary file
// that holds a checkpoint's text (whole or begun), that no writer holds, that no other name leads
// to and that is no link. Whatever else bears such a name stays, and so does what a link leads to.
TEST(Checkpoint, OnlyTheTemporariesOfDeadRunsAreClearedAway) {
  testing::ScopedWorkDir dir;
  const std::string checkpointText = FormatCheckpoint(kSample);
  struct Case {
    const char* what;
    std::string name;
    std::function<void(const std::string&)> make;
    bool cleared;
  } cases[] = {
      {"a dead run's checkpoint", ".K.vampgen-aaaaaa",
       [&](const std::string& name) { dir.Write(name, checkpointText); }, true},
      {"a dead run's checkpoint, begun", ".K.vampgen-bbbbbb",
       [&](const std::string& name) { dir.Write(name, checkpointText.substr(0, 30)); }, true},
      {"someone's notes", ".K.vampgen-cccccc",
       [&](const std::string& name) { dir.Write(name, "notes to keep\n"); }, false},
      {"an empty file", ".K.vampgen-dddddd", [&](const std::string& name) { dir.Write(name, ""); },
       false},
      {"a link to a file", ".K.vampgen-eeeeee",
       [&](const std::string& name) {
         dir.Write("linked.txt", checkpointText);
         std::filesystem::create_symlink("linked.txt", name);
       },
       false},
      {"a file with another name too", ".K.vampgen-ffffff",
       [&](const std::string& name) {
         dir.Write("kept.ckpt", checkpointText);
         std::filesystem::create_hard_link("kept.ckpt", name);
       },
       false},
      {"a folder", ".K.vampgen-gggggg",
       [&](const std::string& name) { std::filesystem::create_directory(name); }, false},
  };
  for (const Case& c : cases) c.make(c.name);
  // A live writer's: it holds its lock.
  dir.Write(".K.vampgen-hhhhhh", checkpointText);
  const int liveWriter = open(".K.vampgen-hhhhhh", O_RDONLY);
  ASSERT_EQ(flock(liveWriter, LOCK_EX), 0);
  const ToolRun run = Vampgen({"--digits", "8", "--checkpoint", "K"});
  close(liveWriter);
  ASSERT_EQ(run.status, kStatusOk) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(c.name)), c.cleared);
  }
  EXPECT_TRUE(std::filesystem::exists(".K.vampgen-hhhhhh"));
  EXPECT_EQ(testing::ReadFileText("linked.txt"), checkpointText);
  EXPECT_EQ(testing::ReadFileText("kept.ckpt"), checkpointText);
}

// What stands at the checkpoint's name and is no checkpoint is refused at once: it is never read
// without bound, waited on, locked beside or written.
TEST(Checkpoint, APathThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  testing::ScopedWorkDir dir;
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  std::filesystem::create_directory("folder");
  {
    // A file of a GiB of nothing: too large to be a checkpoint, so not read in.
    const int big = open("big.ckpt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(big, 1 << 30), 0);
    close(big);
  }
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"/dev/zero", "the checkpoint /dev/zero is a character device, not a regular file"},
      {"fifo", "the checkpoint fifo is a pipe or FIFO, not a regular file"},
      {"folder", "the checkpoint folder is a directory, not a regular file"},
      {"big.ckpt",
       "the checkpoint big.ckpt is larger than any vampgen checkpoint (64 KiB at most)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MeasuredRun run = RunProgram({"--digits", "12", "--checkpoint", c.path}, 5s);
    ASSERT_TRUE(run.ended) << "still running after 5 s";
    EXPECT_EQ(run.status, kStatusFailure);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_LT(run.peakKiB, 100 * 1024);
    EXPECT_FALSE(std::filesystem::exists(c.path + ".lock"));
  }
  EXPECT_EQ(std::filesystem::file_size("big.ckpt"), 1u << 30);
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
}

// The interrupted run's message speaks of the work in the progress line's measure, its last
// figure, and says what the checkpoint holds of it and what a resume does again.
TEST(Checkpoint, AnInterruptSpeaksInTheProgressLinesMeasure) {
  testing::ScopedWorkDir dir;
  std::jthread interrupter([] {
    std::this_thread::sleep_for(1800ms);  // the progress line shows after a second
    kill(getpid(), SIGINT);
  });
  // The top of fourteen digits on one thread: seconds of work.
  const ToolRun run = Vampgen(
      {"--range", "90000000000000:100000000000000", "--threads", "1", "--checkpoint", "top.ckpt"},
      true);
  ASSERT_EQ(run.status, kStatusInterrupted) << run.err;
  const auto message = run.err.find("vampgen: interrupted at ");
  ASSERT_NE(message, std::string::npos) << run.err;
  const std::string line = run.err.substr(0, message);
  const auto lastDraw = line.rfind('\r');
  ASSERT_NE(lastDraw, std::string::npos) << run.err;
  std::istringstream shown(line.substr(lastDraw + 1));
  std::string percent;
  shown >> percent;
  EXPECT_EQ(run.err.substr(message + 24, percent.size() + 1), percent + " ") << run.err;
  EXPECT_NE(run.err.find(" of the work (candidate pairs tested). The checkpoint top.ckpt holds "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Run the same command again to resume.\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("top.ckpt.lock"));
  // It holds whole stretches only: the candidate pairs of every band below where it stops.
  const auto saved = ReadCheckpoint("top.ckpt");
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->tested, CandidatePairs(14, {90000000000000u, (*saved)->next}));
}

}  // namespace
}  // namespace vampires::vampgen
