#pragma once
#include <chrono>
#include <cstdint>

namespace vampires {

// When a front-end looks at the clock, its input and the screen while a program polls the
// keyboard step after step, and how long it holds the program back to keep it at its pace.
// Pure: the caller reads the clock and hands the time in, so tests feed it times.
//
//   if (pacer.Count()) {                       // cheap, every poll
//     const PollPacer::Turn turn = pacer.At(Clock::now());
//     if (turn.checkInput) ...;  if (turn.presentFrame) ...;
//     if (turn.holdUntil > now) wait for input until turn.holdUntil;
//   }
class PollPacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;

  struct Options {
    double pollsPerSecond = 0;  // 0: as fast as the machine goes
    Duration inputInterval = std::chrono::milliseconds(2);
    Duration frameInterval = std::chrono::microseconds(16'667);
  };
  struct Turn {
    bool checkInput = false;
    bool presentFrame = false;
    Clock::time_point holdUntil{};  // not after `now`: no hold
  };

  // The clock is read about this often, and never fewer than once in kMaxStride polls: the cap
  // bounds how long a sudden change from cheap to costly steps goes unnoticed, and costs a cheap
  // loop next to nothing.
  static constexpr Duration kClockTarget = std::chrono::microseconds(500);
  static constexpr uint32_t kMaxStride = 256;
  // A program behind its pace by more than this (a slow stretch, a stop) does not race to catch
  // up: its pace starts afresh.
  static constexpr Duration kMaxLag = std::chrono::milliseconds(100);
  // Holds shorter than this wait for later ones: a hold is a system call.
  static constexpr Duration kMinHold = std::chrono::milliseconds(1);
  // A schedule reaches at most this far ahead, so that the slowest pace a user can type (a factor
  // of 0.000...1) still gives times the clock can hold: such a program is held a day at a time.
  static constexpr Duration kLongestSchedule = std::chrono::hours(24);

  explicit PollPacer(Options options, Clock::time_point now = Clock::now());

  // Counts one poll; true when this poll is to read the clock and call At().
  bool Count() { return --countdown_ == 0; }
  Turn At(Clock::time_point now);
  // The program waited for a key: its next steps may cost anything, and its pace starts afresh.
  void Restart(Clock::time_point now);

  uint32_t stride() const { return stride_; }
  bool paced() const { return options_.pollsPerSecond > 0; }

 private:
  void StartSchedule(Clock::time_point now);

  Options options_;
  uint32_t maxStride_ = kMaxStride;
  uint32_t countdown_ = 1;
  uint32_t stride_ = 1;
  Clock::time_point lastClock_;
  Clock::time_point nextInput_{};
  Clock::time_point nextFrame_{};
  // The pace: polls counted since scheduleStart_, each due 1/pollsPerSecond after the one before.
  Clock::time_point scheduleStart_;
  uint64_t scheduledPolls_ = 0;
};

}  // namespace vampires
