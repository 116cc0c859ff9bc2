#include "vampgen/cli/checkpoint.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/work_dir.hpp"
#include "vampgen/cli/vampgen_cli.hpp"

namespace vampires::vampgen {
namespace {

const Checkpoint kSample{"digits=12 range=100000000000:1000000000000 candidates=no output=counts",
                         212500000000,
                         1234567,
                         1240000,
                         987654321012,
                         0};

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun Vampgen(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunVampgen(args, out, err, false);
  return {status, out.str(), err.str()};
}

TEST(Checkpoint, ReadsBackWhatItWrites) {
  EXPECT_EQ(ParseCheckpoint(FormatCheckpoint(kSample)), kSample);
  testing::ScopedWorkDir dir;
  ASSERT_EQ(WriteCheckpoint(dir.path() / "run.ckpt", kSample), "");
  const LoadedCheckpoint loaded = ReadCheckpoint(dir.path() / "run.ckpt");
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.checkpoint, kSample);
  // Written through a temporary file that the rename takes away.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_FALSE(ReadCheckpoint(dir.path() / "none").checkpoint);
  EXPECT_EQ(ReadCheckpoint(dir.path() / "none").error, "");
}

// Any change of a byte, a cut or an addition makes the file one not to trust.
TEST(Checkpoint, DamagedTextIsRefused) {
  const std::string text = FormatCheckpoint(kSample);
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

TEST(Checkpoint, AFinishedRunGivesItsResultAgain) {
  testing::ScopedWorkDir dir;
  const std::string file = (dir.path() / "ten.ckpt").string();
  const ToolRun first = Vampgen({"--digits", "10", "--checkpoint", file, "--threads", "3"});
  ASSERT_EQ(first.status, kStatusOk) << first.err;
  EXPECT_EQ(first.out, "108454\n");
  const LoadedCheckpoint saved = ReadCheckpoint(file);
  ASSERT_TRUE(saved.checkpoint);
  EXPECT_EQ(saved.checkpoint->next, 10000000000u);
  EXPECT_EQ(saved.checkpoint->numbers, 108454u);
  EXPECT_EQ(saved.checkpoint->pairs, 108626u);
  EXPECT_EQ(Vampgen({"--digits", "10", "--checkpoint", file}).out, "108454\n");
  EXPECT_EQ(Vampgen({"--digits", "10", "--pair-count", "--checkpoint", file}).out, "108626\n");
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
  close(other);
  EXPECT_EQ(Vampgen({"--digits", "8", "--checkpoint", file}).out, "3228\n");
}

}  // namespace
}  // namespace vampires::vampgen
