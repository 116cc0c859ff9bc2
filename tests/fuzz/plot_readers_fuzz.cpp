// The three plots on any data file ("vamp6gph.dat", "vamp8gph.dat" or "vamp10gh.txt"): each reads
// the pairs the number rule gives (number_rule.hpp), the tables hold exactly those, and the
// picture, the exit status and a range error's text are those of the same plot on a plain file of
// the same numbers, one pair a line. The ten-digit plot scans its numbers in place, many pairs at a
// time; the plain file takes its quick way, the input whatever way it needs. Every point drawn is
// the position of a pair read.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "explorers/attractor_plot.hpp"
#include "explorers/fang_pair_files.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/fuzz/fuzz_console.hpp"
#include "tests/fuzz/number_rule.hpp"

namespace vampires {
namespace {

constexpr uint8_t kPointColour = 14;

struct PlotRun {
  int status = 0;
  std::string message;
  Framebuffer picture;
};

// The numbers as the plots pair them: a pair starts where a number is left, and a missing second
// number is 0.
std::vector<std::pair<int32_t, int32_t>> Pairs(const std::vector<int32_t>& numbers) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (std::size_t i = 0; i < numbers.size(); i += 2)
    pairs.emplace_back(numbers[i], i + 1 < numbers.size() ? numbers[i + 1] : 0);
  return pairs;
}

// The same numbers, one pair a line, and a malformed number where the rule found one.
std::string PlainFile(const fuzz::NumberRuleOutcome& rule) {
  std::string text;
  for (std::size_t i = 0; i < rule.numbers.size(); ++i)
    text += std::to_string(rule.numbers[i]) + (i % 2 == 0 ? " " : "\n");
  if (rule.errorLine) text += " x\n";
  return text;
}

std::vector<ScriptedKey> Enters(int count) {
  return std::vector<ScriptedKey>(count, ScriptedKey{Key::Char(13), std::nullopt});
}

template <typename Plot>
PlotRun RunPlot(int keys) {
  fuzz::FuzzConsole console(Enters(keys));
  PlotRun run;
  try {
    Plot plot(console.con);
    plot.Run(console.con);
  } catch (const ProgramEnd& end) {
    run.status = end.status;
    run.message = end.message;
  }
  run.picture = console.con.display().graphics;
  return run;
}

template <typename Plot>
void CheckPlotAgainstPlainFile(const char* name, std::string_view input, const std::string& plain,
                               int keys, double divisor,
                               const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  fuzz::WriteScratchFile(name, input);
  const PlotRun run = RunPlot<Plot>(keys);
  fuzz::WriteScratchFile(name, plain);
  const PlotRun reference = RunPlot<Plot>(keys);
  const std::string what = std::string(name) + ": status " + std::to_string(run.status) + " " +
                           run.message + "; on the plain file " + std::to_string(reference.status) +
                           " " + reference.message;
  FUZZ_CHECK(run.status == reference.status, what);
  FUZZ_CHECK(run.status == 0 || run.status == kErrorMalformedNumber || run.status == kErrorRange,
             what);
  if (run.status == kErrorRange) FUZZ_CHECK(run.message == reference.message, what);
  FUZZ_CHECK(run.picture == reference.picture, what + ": the pictures differ");

  std::set<std::pair<int, int>> positions;
  for (const auto& [a, b] : pairs)
    positions.emplace(25 + ScaledFang(a, divisor, 600), 460 - ScaledFang(b, divisor, 460));
  // memchr, not a loop of our own: the fuzzer's coverage counters would make that the slow part.
  const std::vector<uint8_t>& pixels = run.picture.pixels;
  for (const void* found = pixels.data();
       (found = std::memchr(found, kPointColour,
                            pixels.data() + pixels.size() - static_cast<const uint8_t*>(found))) !=
       nullptr;
       found = static_cast<const uint8_t*>(found) + 1) {
    const auto offset = static_cast<const uint8_t*>(found) - pixels.data();
    const int x = static_cast<int>(offset % kGraphicsWidth);
    const int y = static_cast<int>(offset / kGraphicsWidth);
    FUZZ_CHECK(positions.contains({x, y}), what + ": a point where no pair is");
  }
}

// The six-digit table: the first 148 pairs, numbers past the end of the data read as 0.
void CheckSixDigitTable(const fuzz::NumberRuleOutcome& rule) {
  fuzz::FuzzConsole console(Enters(3));
  SixDigitTable table;
  int status = 0;
  try {
    ReadAndListSixDigitPairs(console.con, table);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  constexpr std::size_t kNumbers = 2 * kSixDigitPairsRead;
  if (rule.errorLine && rule.numbers.size() < kNumbers) {
    FUZZ_CHECK(status == kErrorMalformedNumber, "status " + std::to_string(status));
    return;
  }
  FUZZ_CHECK(status == 0, "status " + std::to_string(status));
  for (std::size_t i = 0; i < kNumbers; ++i) {
    const int32_t number = i < rule.numbers.size() ? rule.numbers[i] : 0;
    const int slot = static_cast<int>(i / 2) + 1;
    FUZZ_CHECK((i % 2 == 0 ? table.firstFangs[slot] : table.secondFangs[slot]) == number,
               "six-digit slot " + std::to_string(slot));
  }
}

// The eight-digit table: every pair, or the range error beyond its capacity.
void CheckEightDigitTable(const fuzz::NumberRuleOutcome& rule,
                          const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  fuzz::FuzzConsole console(Enters(1));
  Explore8Plot plot(console.con);
  try {
    plot.Run(console.con);
  } catch (const ProgramEnd&) {
  }
  if (rule.errorLine || pairs.size() > 3500) return;
  FUZZ_CHECK(plot.pairs().pairCount == static_cast<int>(pairs.size()));
  for (std::size_t i = 0; i < pairs.size(); ++i)
    FUZZ_CHECK(plot.pairs().table.firstFangs[i + 1] == pairs[i].first &&
                   plot.pairs().table.secondFangs[i + 1] == pairs[i].second,
               "eight-digit slot " + std::to_string(i + 1));
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // First byte: which plot (one per input: each run draws a whole picture); then the file.
  const int plot = fuzz::TakeByte(data, size) % 3;
  const std::string_view input = fuzz::AsText(data, size);
  const fuzz::NumberRuleOutcome rule = fuzz::ApplyNumberRule(input);
  const std::string plain = PlainFile(rule);
  const auto pairs = Pairs(rule.numbers);
  fuzz::EnterScratchDir();
  switch (plot) {
    case 0: {
      fuzz::WriteScratchFile("vamp6gph.dat", input);
      CheckSixDigitTable(rule);
      std::vector<std::pair<int32_t, int32_t>> drawn(
          pairs.begin(), pairs.begin() + std::min<std::size_t>(pairs.size(), kSixDigitPairsRead));
      if (drawn.size() < kSixDigitPairsRead) drawn.emplace_back(0, 0);  // the missing pairs
      CheckPlotAgainstPlainFile<Explore6Plot>("vamp6gph.dat", input, plain, 4, 1000, drawn);
      break;
    }
    case 1:
      fuzz::WriteScratchFile("vamp8gph.dat", input);
      CheckEightDigitTable(rule, pairs);
      CheckPlotAgainstPlainFile<Explore8Plot>("vamp8gph.dat", input, plain, 1, 10000, pairs);
      break;
    default:
      CheckPlotAgainstPlainFile<Explore10Plot>("vamp10gh.txt", input, plain, 1, 100000, pairs);
  }
  return 0;
}
