// One cycle of longmul18, three ways in one run: its arithmetic and vampire test alone (AddOne to
// the digit-marking test, no screen), the full cycle through the scripted front-end, and the full
// cycle through the terminal front-end on a pseudo-terminal. A full cycle must take at most twice
// the arithmetic alone. The three are timed in turn, round after round, and compared by medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.hpp"
#include "common/console.hpp"
#include "frontends/scripted/scripted_frontend.hpp"
#include "longmul/digit_arithmetic.hpp"
#include "longmul/entry_screen.hpp"
#include "longmul/longmul_state.hpp"
#include "longmul/run_loop.hpp"
#include "longmul/vampire_check.hpp"
#include "tests/support/pty_terminal.hpp"

namespace {

using namespace vampires;

constexpr double kTarget = 2.0;
constexpr int kRounds = 7;
constexpr long kCycles = 200000;

// The worked example just past its first vampire: no pass (and so no pause) for over a million
// cycles.
void SetNumbers(LongmulState& st) {
  const char* num1 = "987654321987654321";
  const char* num2 = "987654321990754605";
  for (int i = 1; i <= 18; ++i) {
    st.Arith.Num1[i] = static_cast<int16_t>(num1[i - 1] - '0');
    st.Arith.Num2[i] = static_cast<int16_t>(num2[i - 1] - '0');
    st.Arith.One[i] = 0;
  }
  st.Arith.One[18] = 1;
}

long passes = 0;  // keeps the work observable

double ArithmeticAlone() {
  LongmulState st;
  SetNumbers(st);
  return bench::Seconds([&] {
    for (long i = 0; i < kCycles; ++i) {
      AdvanceCycle(st);
      passes += DigitsMatch(st) ? 1 : 0;
    }
  });
}

// Full cycles, as the run loop runs them, on a console over `frontend`.
double FullCycles(Frontend& frontend) {
  Console con(frontend);
  LongmulState st;
  DrawEntryScreen(con, st);
  SetNumbers(st);
  return bench::Seconds([&] {
    for (long i = 0; i < kCycles; ++i) {
      RunCycle(con, st);
      passes += st.VampireCount;
    }
  });
}

double ScriptedCycles() {
  ScriptedFrontend frontend({}, ScriptedFrontend::Options{});
  return FullCycles(frontend);
}

// Returns a negative time when no terminal front-end could be set up.
double TerminalCycles(uint64_t& bytesWritten) {
  testing::PtyTerminal pty(testing::PtyTerminal::Options{80, 25, false, true});
  auto made = pty.MakeFrontend();
  if (!made) {
    std::fprintf(stderr, "terminal front-end: %s\n", made.error().c_str());
    return -1;
  }
  std::unique_ptr<Frontend> frontend = std::move(*made);
  const double seconds = FullCycles(*frontend);
  frontend.reset();
  pty.WaitUntilDrained(2000);
  bytesWritten = pty.bytesSeen();
  return seconds;
}

void Report(const char* what, double seconds, double reference) {
  std::printf("%-40s %10.0f cycles/s   %6.3f us/cycle", what, kCycles / seconds,
              1e6 * seconds / kCycles);
  if (reference > 0) std::printf("   ratio %.2f", seconds / reference);
  std::printf("\n");
}

}  // namespace

int main() {
  uint64_t bytes = 0;
  // The arithmetic, the scripted cycle and the terminal cycle in turn, round after round.
  const std::vector<double> medians = bench::MediansInTurn(
      kRounds, {ArithmeticAlone, ScriptedCycles, [&] { return TerminalCycles(bytes); }});
  const double arithmetic = medians[0], scripted = medians[1], terminal = medians[2];
  Report("arithmetic and test alone (no screen)", arithmetic, 0);
  Report("full cycle, scripted front-end", scripted, arithmetic);
  bench::Targets targets;
  if (terminal > 0) {
    Report("full cycle, terminal front-end on a pty", terminal, arithmetic);
    std::printf("  (%llu bytes reached the terminal)\n", static_cast<unsigned long long>(bytes));
  }
  if (passes != 0) targets.Failed("no vampire in these cycles", std::to_string(passes) + " seen");
  targets.AtMost("scripted full cycle over the arithmetic alone", scripted / arithmetic, kTarget);
  if (terminal > 0) {
    targets.AtMost("terminal full cycle over the arithmetic alone", terminal / arithmetic, kTarget);
  } else {
    targets.Failed("terminal full cycle over the arithmetic alone", "no terminal front-end");
  }
  return targets.ExitStatus();
}
