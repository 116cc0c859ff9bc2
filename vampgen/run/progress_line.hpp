#pragma once
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace vampires::vampgen {

// "\r 42.7%  812.3 M pairs/s  about 1 h 02 min left" on a terminal, after the first second, at
// most 4 times a second. The rate is that of this run (work done before a resume does not count
// towards it), and the time left is only shown once there are a few seconds to judge the rate by.
class ProgressLine {
  using Clock = std::chrono::steady_clock;

 public:
  ProgressLine(std::ostream& err, bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // done: candidate pairs tested, of total; `before` of them were tested by earlier runs.
  void Update(std::uint64_t done, std::uint64_t total, std::uint64_t before = 0);
  void Clear();
  // A line that was shown is brought up to `done` at once and left on the screen, ended, so that
  // the message after it (an interrupted run's) is read with the figure it speaks of.
  void Leave(std::uint64_t done, std::uint64_t total, std::uint64_t before = 0);

 private:
  void Draw(std::uint64_t done, std::uint64_t total, std::uint64_t before, Clock::time_point now);

  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

// `done` of `total` as "42.7%", the measure of work the progress line and the messages share.
std::string PercentText(std::uint64_t done, std::uint64_t total);

// "3 h 05 min", "12 min 40 s", "8.2 s", "0.03 s".
std::string DurationText(double seconds);

}  // namespace vampires::vampgen
