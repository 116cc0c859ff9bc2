#pragma once
#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace vampires::vampgen {

// "\r 42.7%  812.3 M pairs/s  about 1 h 02 min left" on a terminal, after the first second, at
// most 4 times a second. The rate is that of this run (work done before a resume does not count
// towards it), and the time left is only shown once there are a few seconds to judge the rate by.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // done: candidate pairs tested, of total; `before` of them were tested by earlier runs.
  void Update(std::uint64_t done, std::uint64_t total, std::uint64_t before = 0);
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

// "3 h 05 min", "12 min 40 s", "8.2 s".
std::string DurationText(double seconds);

}  // namespace vampires::vampgen
