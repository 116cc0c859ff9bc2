#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vampires::bench {

// Wall-clock seconds of one run of `work`.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Each of `runs` once a round, in turn, for `rounds` rounds; the median of the seconds each
// reports (a run times only its own work, not its set-up). Timing a thing and its reference side
// by side, round after round, lets a shared machine's drifting load fall on both alike; a median
// shrugs off the odd round that a neighbour spoilt.
inline std::vector<double> MediansInTurn(int rounds,
                                         const std::vector<std::function<double()>>& runs) {
  std::vector<std::vector<double>> times(runs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i) times[i].push_back(runs[i]());
  }
  std::vector<double> medians;
  for (const auto& t : times) medians.push_back(Median(t));
  return medians;
}

// A benchmark's targets: each is printed with its figure as it is checked, and the program's exit
// status says whether all were met, so that `make bench` fails on a miss.
class Targets {
 public:
  // `figure` against `limit`: met when at most the limit (or at least it, for `atLeast`).
  void AtMost(const std::string& what, double figure, double limit) {
    Record(what, figure, limit, figure <= limit, "at most");
  }
  void AtLeast(const std::string& what, double figure, double limit) {
    Record(what, figure, limit, figure >= limit, "at least");
  }
  // A run that could not measure (a wrong result, a front-end that would not start) is a miss.
  void Failed(const std::string& what, const std::string& why) {
    std::printf("target %s: NOT met (%s)\n", what.c_str(), why.c_str());
    ++checked_;
    ++missed_;
  }
  // 0 when every target was met, 1 otherwise, after a closing line.
  int ExitStatus() const {
    if (missed_ == 0) {
      std::printf("targets: all %d met\n", checked_);
      return 0;
    }
    std::printf("targets: %d of %d NOT met\n", missed_, checked_);
    return 1;
  }

 private:
  void Record(const std::string& what, double figure, double limit, bool met, const char* how) {
    ++checked_;
    std::printf("target %s: %.3g, %s %.3g: %s\n", what.c_str(), figure, how, limit,
                met ? "met" : "NOT met");
    if (!met) ++missed_;
  }

  int checked_ = 0;
  int missed_ = 0;
};

}  // namespace vampires::bench
