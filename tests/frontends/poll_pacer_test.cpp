// The poll pacer on fed times: when it looks at the clock, the input and the screen, and how
// long it holds a program back to keep its pace.
#include "frontends/pace/poll_pacer.hpp"

#include <gtest/gtest.h>

#include "frontends/pace/pace.hpp"

namespace vampires {
namespace {

using namespace std::chrono_literals;
using Clock = PollPacer::Clock;

// A program stepping through polls that each cost `step`, with the pacer's holds honoured as a
// front-end does. Counts what the pacer asked for.
struct SteppedRun {
  explicit SteppedRun(PollPacer::Options options) : pacer(options, now) {}

  // Runs polls until `polls` have been made or `until` is reached.
  void Run(Clock::duration step, uint64_t polls, Clock::duration until = 1h) {
    const Clock::time_point end = now + until;
    for (uint64_t i = 0; i < polls && now < end; ++i) {
      now += step;
      ++pollsMade;
      if (!pacer.Count()) continue;
      ++clockReads;
      const PollPacer::Turn turn = pacer.At(now);
      inputChecks += turn.checkInput;
      frames += turn.presentFrame;
      if (turn.holdUntil > now) {
        ++holds;
        longestHold = std::max(longestHold, turn.holdUntil - now);
        now = turn.holdUntil;
      }
    }
  }

  Clock::time_point start = Clock::time_point() + 1h;
  Clock::time_point now = start;
  PollPacer pacer;
  uint64_t pollsMade = 0, clockReads = 0, inputChecks = 0, frames = 0, holds = 0;
  Clock::duration longestHold{};
};

TEST(PollPacer, FullPaceReadsTheClockRarelyAndNeverHolds) {
  SteppedRun run(PollPacer::Options{});
  run.Run(20ns, 5'000'000);  // a tenth of a second of cheap steps
  EXPECT_EQ(run.holds, 0u);
  EXPECT_EQ(run.pacer.stride(), PollPacer::kMaxStride);
  EXPECT_LT(run.clockReads * 200, run.pollsMade) << "far fewer clock reads than polls";
  // Input about every 2 ms and a frame about every 16.7 ms of the 100 ms.
  EXPECT_NEAR(double(run.inputChecks), 50, 3);
  EXPECT_NEAR(double(run.frames), 6, 1);
}

TEST(PollPacer, StepsThatTurnSlowAreNoticedWithinTheCap) {
  SteppedRun run(PollPacer::Options{});
  run.Run(20ns, 2'000'000);
  ASSERT_EQ(run.pacer.stride(), PollPacer::kMaxStride);
  // Now each step takes 200 us: the next clock read comes within the cap, and from then on the
  // clock is read every few steps, so input is looked at about every 2 ms as before.
  const uint64_t readsBefore = run.clockReads;
  uint32_t slowSteps = 0;
  while (run.clockReads == readsBefore && slowSteps < 10 * PollPacer::kMaxStride) {
    run.Run(200us, 1);
    ++slowSteps;
  }
  EXPECT_LE(slowSteps, PollPacer::kMaxStride);
  run.Run(200us, 10);
  EXPECT_LE(run.pacer.stride(), 3u);
  const uint64_t checksBefore = run.inputChecks;
  run.Run(200us, 500);  // 100 ms
  EXPECT_NEAR(double(run.inputChecks - checksBefore), 50, 3);
}

TEST(PollPacer, APaceIsKeptWhateverTheStepsCost) {
  const struct {
    double pollsPerSecond;
    Clock::duration step;
  } cases[] = {
      {13'500, 20ns}, {13'500, 5us}, {50'000, 20ns}, {20, 1us}, {20, 30ms}, {200, 100ns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pollsPerSecond << " polls a second, steps of "
                                    << std::chrono::nanoseconds(c.step).count() << " ns");
    SteppedRun run(PollPacer::Options{c.pollsPerSecond});
    run.Run(c.step, UINT64_MAX, 10s);
    EXPECT_NEAR(double(run.pollsMade), c.pollsPerSecond * 10, c.pollsPerSecond * 10 * 0.02 + 2);
    // Holds come at most once a frame's worth of polls and last at most about a frame, so the
    // picture moves on smoothly and a key is never kept waiting behind a long hold.
    EXPECT_LE(run.longestHold,
              std::max<Clock::duration>(
                  17ms, std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / c.pollsPerSecond))) +
                  1ms);
  }
}

TEST(PollPacer, APaceTwiceAsFastTakesHalfTheTime) {
  SteppedRun normal(PollPacer::Options{Pace{}.PollsPerSecond(13'500)});
  SteppedRun twice(PollPacer::Options{Pace{false, 2}.PollsPerSecond(13'500)});
  normal.Run(50ns, 405'450);
  twice.Run(50ns, 405'450);
  const double ratio = std::chrono::duration<double>(twice.now - twice.start).count() /
                       std::chrono::duration<double>(normal.now - normal.start).count();
  EXPECT_NEAR(ratio, 0.5, 0.01);
  EXPECT_NEAR(std::chrono::duration<double>(normal.now - normal.start).count(), 30, 0.5);
}

TEST(PollPacer, NoRaceToCatchUpAfterAStop) {
  SteppedRun run(PollPacer::Options{1000});
  run.Run(1us, 1000);
  // The process was stopped for 10 s (Ctrl-Z, or a slow stretch): the pace goes on from here
  // rather than running 10,000 polls unheld.
  run.now += 10s;
  run.Run(1us, 1);
  const Clock::time_point resumed = run.now;
  run.Run(1us, 1000);
  EXPECT_NEAR(std::chrono::duration<double>(run.now - resumed).count(), 1.0, 0.05);
}

TEST(PollPacer, RestartAfterAWaitForAKey) {
  SteppedRun run(PollPacer::Options{});
  run.Run(20ns, 1'000'000);
  run.now += 3s;  // the program waited for a key
  run.pacer.Restart(run.now);
  EXPECT_EQ(run.pacer.stride(), 1u);
  EXPECT_TRUE(run.pacer.Count()) << "the first poll after a wait looks at the clock";
}

TEST(Pace, ParsedFromTheCommandLine) {
  const struct {
    const char* text;
    std::optional<double> pollsPerSecond;  // for a default of 100; 0 for full
  } cases[] = {
      {"full", 0},
      {"1", 100},
      {"2", 200},
      {"0.5", 50},
      {"10", 1000},
      {".25", 25},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"fast", std::nullopt},
      {"2x", std::nullopt},
      {"1e3", std::nullopt},
      {"nan", std::nullopt},
      {"Full", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Pace> pace = ParsePace(c.text);
    ASSERT_EQ(pace.has_value(), c.pollsPerSecond.has_value()) << c.text;
    if (pace) {
      EXPECT_DOUBLE_EQ(pace->PollsPerSecond(100), *c.pollsPerSecond) << c.text;
    }
  }
  EXPECT_EQ(Pace{}.PollsPerSecond(0), 0) << "a program without a pace is never held";
}

}  // namespace
}  // namespace vampires
