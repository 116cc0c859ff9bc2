// The cost of a long-running screen's inner loop: write a progress line into the console and poll
// the keyboard, ten million times. Once through the terminal front-end on a pseudo-terminal (a
// thread drains it), once over a front-end whose Poll finds nothing (the cell-buffer writes alone).
// Reports the ratio and what the terminal front-end asked of the system per iteration; the two are
// timed in turn over three rounds (medians).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.hpp"

#include "common/console.hpp"
#include "frontends/terminal/terminal_io.hpp"
#include "tests/support/pty_terminal.hpp"

namespace {

using namespace vampires;
using Clock = std::chrono::steady_clock;

constexpr long kIterations = 10'000'000;
constexpr int kRounds = 3;
constexpr double kTarget = 1.5;

class SilentFrontend final : public Frontend {
 public:
  std::optional<Key> Poll(const Display&) override { return std::nullopt; }
  Key Read(const Display&) override { return Key::EndWith(0); }
  void Finish(const Display&) override {}
};

long keysSeen = 0;

double ProgressLoop(Frontend& frontend) {
  Console con(frontend);
  con.SetTextColor(7);
  con.SetBackground(1);
  con.ClearScreen();
  const auto start = Clock::now();
  for (long i = 0; i < kIterations; ++i) {
    con.MoveCursor(5, 23);
    con.WriteText("Pairs tested ");
    con.WriteInt(static_cast<int32_t>(i), 9);
    con.WriteText("   candidates ");
    con.WriteInt(static_cast<int32_t>(i >> 12), 5);
    if (con.KeyWaiting()) ++keysSeen;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  SilentFrontend silent;

  testing::PtyTerminal::Options options;
  options.keepOutput = false;
  testing::PtyTerminal pty(options);
  if (!pty.ok()) {
    std::fprintf(stderr, "console_bench: %s\n", pty.error().c_str());
    return 1;
  }
  auto made = pty.MakeFrontend(TerminalOptions{ColourMode::Ansi16});
  if (!made) {
    std::fprintf(stderr, "console_bench: %s\n", made.error().c_str());
    return 1;
  }
  std::unique_ptr<Frontend> frontend = std::move(*made);
  // The two in turn, round after round; the terminal's counters over all its rounds.
  const TerminalCounters before = TerminalCount();
  double terminalSeconds = 0;
  const std::vector<double> medians =
      bench::MediansInTurn(kRounds, {[&] { return ProgressLoop(silent); }, [&] {
                                       const double seconds = ProgressLoop(*frontend);
                                       terminalSeconds += seconds;
                                       return seconds;
                                     }});
  const TerminalCounters after = TerminalCount();
  frontend.reset();
  const double alone = medians[0], terminal = medians[1];
  const long iterations = kIterations * kRounds;

  const double writes = static_cast<double>(after.writes - before.writes);
  const double inputChecks = static_cast<double>(after.inputChecks - before.inputChecks);
  const double clockReads = static_cast<double>(after.clockReads - before.clockReads);
  const auto perIteration = [&](double total) { return total / iterations; };
  std::printf("progress line + keyboard poll, %ld iterations\n", kIterations);
  std::printf("  cell-buffer writes alone        %8.2f ns/iteration\n", 1e9 * alone / kIterations);
  std::printf("  through the terminal on a pty   %8.2f ns/iteration   ratio %.2f\n",
              1e9 * terminal / kIterations, terminal / alone);
  std::printf("  write() calls     %10.0f  (%.2e per iteration, %.0f frames/s)\n", writes,
              perIteration(writes), writes / terminalSeconds);
  std::printf(
      "  input checks      %10.0f  (%.2e per iteration; one poll() each, a read() when"
      " a key came)\n",
      inputChecks, perIteration(inputChecks));
  std::printf("  clock reads       %10.0f  (%.2e per iteration; vDSO, no system call)\n",
              clockReads, perIteration(clockReads));
  std::printf("  system calls per iteration: %.2e\n", perIteration(writes + inputChecks));
  bench::Targets targets;
  if (keysSeen != 0) targets.Failed("no key seen", std::to_string(keysSeen) + " keys");
  targets.AtMost("the terminal's loop over the cell-buffer writes alone", terminal / alone,
                 kTarget);
  // A frame at most every 1/60 s, and the keyboard polled by the clock, not by the loop.
  targets.AtMost("frames a second", writes / terminalSeconds, 61);
  targets.AtMost("system calls per iteration", perIteration(writes + inputChecks), 1e-4);
  return targets.ExitStatus();
}
