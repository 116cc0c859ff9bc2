#pragma once
#include <algorithm>
#include <chrono>
#include <functional>

namespace vampires::bench {

// Wall-clock seconds of one run of `work`.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of `rounds` runs, against the noise of a shared machine.
inline double Best(int rounds, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) best = std::min(best, Seconds(work));
  return best;
}

}  // namespace vampires::bench
