// The candidate search of explore8, three ways in one run: the plain search with the
// character-by-character digit-marking test and no screen at all (the reference), the whole S
// entry through the scripted front-end, and the whole S entry through the terminal front-end on a
// pseudo-terminal, timed in turn round after round: each S entry must take at most 0.35 of the
// reference's time (medians).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/program_runner.hpp"
#include "bench/bench_timing.hpp"
#include "common/mark_digits.hpp"
#include "explorers/candidate_search.hpp"
#include "explorers/explorer_programs.hpp"
#include "frontends/scripted/key_script.hpp"
#include "frontends/scripted/scripted_frontend.hpp"
#include "tests/support/pty_terminal.hpp"

namespace {

using namespace vampires;

constexpr double kTarget = 0.35;
constexpr int kRounds = 5;

// Every pair a <= b of four-digit fangs, p = a x b; each p above 9999999 is tested by building
// both digit lists and marking digits, as the search describes it. Returns the candidates.
int ReferenceSearch() {
  int candidates = 0;
  for (int32_t a = 1000; a <= 9999; ++a) {
    for (int32_t b = a; b <= 9999; ++b) {
      const int32_t p = a * b;
      if (p <= 9999999) continue;
      char fang[8];
      char product[8];
      std::to_chars(fang, fang + 4, a);
      std::to_chars(fang + 4, fang + 8, b);
      std::to_chars(product, product + 8, p);
      if (MarkDigits(fang, product)) ++candidates;
    }
  }
  return candidates;
}

// A fresh folder as the working directory, for the "end.txt" of each run.
class TempWorkDir {
 public:
  TempWorkDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "search-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  bool MarkerWritten() const { return std::filesystem::exists(path_ / "end.txt"); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// S, the whole search, then Q and any key for the credits screen.
constexpr const char* kKeys = "SQ<Enter>";

bool ScriptedRun() {
  TempWorkDir dir;
  auto keys = ParseKeyScript(kKeys);
  ScriptedFrontend frontend(*keys, ScriptedFrontend::Options{});
  const RunOutcome outcome = RunOnFrontend(frontend, RunExplore8);
  return outcome.status == 0 && dir.MarkerWritten();
}

// The same on the terminal front-end over a pseudo-terminal: S typed at the menu, Q and Enter
// once the search has left its marker file (typed earlier, the search would read them itself).
Status TerminalRun() {
  TempWorkDir dir;
  testing::PtyTerminal::Options options;
  options.keepOutput = false;
  testing::PtyTerminal pty(options);
  if (!pty.ok()) return Error{pty.error()};
  auto made = pty.MakeFrontend(TerminalOptions{ColourMode::Ansi16});
  if (!made) return Error{made.error()};
  std::unique_ptr<Frontend> frontend = std::move(*made);
  pty.Type("S");
  std::atomic<bool> done{false};
  std::thread typist([&] {
    while (!done.load() && !dir.MarkerWritten())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pty.Type("Q\r");
  });
  const RunOutcome outcome = RunOnFrontend(*frontend, RunExplore8);
  done.store(true);
  typist.join();
  if (outcome.status != 0) return Error{"status " + std::to_string(outcome.status)};
  if (!dir.MarkerWritten()) return Error{"no marker file"};
  return Ok();
}

}  // namespace

int main() {
  int candidates = 0;
  bool scriptedOk = true;
  bool terminalOk = true;
  std::string terminalError;
  // The reference and the two runs in turn, round after round.
  const std::vector<double> medians = bench::MediansInTurn(
      kRounds, {[&] { return bench::Seconds([&] { candidates = ReferenceSearch(); }); },
                [&] { return bench::Seconds([&] { scriptedOk = ScriptedRun() && scriptedOk; }); },
                [&] {
                  return bench::Seconds([&] {
                    const Status run = TerminalRun();
                    if (!run) terminalError = run.error();
                    terminalOk = run && terminalOk;
                  });
                }});
  const double reference = medians[0], scripted = medians[1], terminal = medians[2];
  std::printf("reference search (no screen)      %8.3f s   %d candidates\n", reference, candidates);
  std::printf("explore8 S, scripted front-end    %8.3f s   ratio %.3f\n", scripted,
              scripted / reference);
  std::printf("explore8 S, terminal on a pty     %8.3f s   ratio %.3f\n", terminal,
              terminal / reference);

  bench::Targets targets;
  if (scriptedOk) {
    targets.AtMost("explore8 S scripted over the reference", scripted / reference, kTarget);
  } else {
    targets.Failed("explore8 S scripted over the reference", "a run failed");
  }
  if (terminalOk) {
    targets.AtMost("explore8 S on a terminal over the reference", terminal / reference, kTarget);
  } else {
    targets.Failed("explore8 S on a terminal over the reference", terminalError);
  }
  return targets.ExitStatus();
}
