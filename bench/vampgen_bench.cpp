// The fast fang-pair search beside the plain method, the inner scan's loops side by side on the
// same work, and the 10- and 12-digit counts on one thread and on every core, in wall-clock time
// (the search runs on worker threads). FlatRate16Digits and FlatRate18Digits time the search on one
// thread near the bottom and the top of a length side by side, and the plain method beside it on a
// narrow slice at each place; SliceRate16Digits and 18Digits time slices of 10^9 candidates
// against the whole length's rate at the same places; Avx2AgainstCarry16Digits and 18Digits time
// the avx2 kernel beside the carry kernel in the same way. `--with-14-digits` adds the 14-digit
// count on every core (minutes of work) and on one thread (about an hour).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_timing.hpp"
#include "tests/support/plain_fang_search.hpp"
#include "vampgen/run/usable_cpus.hpp"
#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/low_group_scan.hpp"
#include "vampgen/search/band_search.hpp"
#include "vampgen/search/fang_search.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {
namespace {

// The kernel of the whole searches timed here: set once by main, as VAMPGEN_KERNEL names it.
ScanKernel searchKernel = ScanKernel::Portable;

int AllCores() { return UsableCpus(); }

// The flat-rate figures of each length that was timed, checked against the targets after the run.
struct FlatRateFigures {
  double rates[3] = {};  // bottom, 0.9 x 10^d, 0.99 x 10^d
  double againstPlainAtBottom = 0;
};
std::optional<FlatRateFigures> flat16, flat18;

// A slice of about 10^9 candidates at the bottom, at 0.9 x 10^d and at 0.99 x 10^d: its time over
// the time the whole length's rate at that place would give its candidates.
struct SliceFigures {
  double againstWhole[3] = {};
};
std::optional<SliceFigures> slices16, slices18;
constexpr const char* kRatePlaces[3] = {"at the bottom", "at 0.9 x 10^d", "at 0.99 x 10^d"};

void CountOnce(benchmark::State& state, int digits, int threads, std::uint64_t expectedNumbers) {
  SearchOptions options;
  options.digits = digits;
  options.threads = threads;
  for (auto _ : state) {
    const SearchCounts counts = CountFangPairs(options, searchKernel);
    if (counts.numbers != expectedNumbers) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(counts);
  }
  state.counters["threads"] = threads;
}

void PlainEightDigits(benchmark::State& state) {
  for (auto _ : state) {
    const auto pairs = testing::FindFangPairsPlainly(8);
    if (pairs.size() != 3243) state.SkipWithError("wrong pair count");
    benchmark::DoNotOptimize(pairs.data());
  }
}
void FastEightDigits(benchmark::State& state) { CountOnce(state, 8, 1, 3228); }
void TenDigitsOneThread(benchmark::State& state) { CountOnce(state, 10, 1, 108454); }
void TenDigitsAllCores(benchmark::State& state) { CountOnce(state, 10, AllCores(), 108454); }
void TwelveDigitsOneThread(benchmark::State& state) { CountOnce(state, 12, 1, 4390670); }
void TwelveDigitsAllCores(benchmark::State& state) { CountOnce(state, 12, AllCores(), 4390670); }
void FourteenDigitsAllCores(benchmark::State& state) {
  CountOnce(state, 14, AllCores(), 208423682);
}
void FourteenDigitsOneThread(benchmark::State& state) { CountOnce(state, 14, 1, 208423682); }

// Sixteen first fangs of one residue modulo 10^4 (that have second fangs), spread over the fangs,
// each against all its second fangs: the work of the scan from twelve digits on, for each loop the
// processor runs.
void ScanLoop(benchmark::State& state, ScanKernel kernel, int digits) {
  if (!KernelRuns(kernel)) {
    state.SkipWithError("this processor lacks the instructions of this loop");
    return;
  }
  constexpr std::uint32_t kResidue = 1234;
  const FangBounds fangs = FangBoundsOf(digits);
  const std::uint64_t low = Pow10(digits - 1), high = Pow10(digits);
  LowGroupScan scan(digits, kernel);
  scan.SetResidue(kResidue);
  std::uint64_t candidates = 0, matches = 0;
  for (auto _ : state) {
    for (int k = 0; k < 16; ++k) {
      const std::uint64_t near =
          fangs.min + (fangs.max - fangs.min) / 16 * static_cast<std::uint64_t>(k);
      std::uint64_t a = near - near % kGroup + kResidue;
      // First fangs of a third of the residues modulo 9 have no second ones.
      while (kPartnerResidue[a % 9] < 0) a += kGroup;
      const BRange range = RangeOfSecondFang(a, low, high, fangs.max);
      matches += scan.Matches(a, range.start, range.count).size();
      candidates += range.count;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(static_cast<std::int64_t>(candidates));
}

// The process's CPU seconds: the searches run on a worker thread while this one waits, and a shared
// machine's load would swell wall-clock times.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Every band of `plan` (or some slices of each stretch, as BandSearchOptions::itemsPerStretch
// says) searched on one thread: the candidates tested and the CPU seconds taken.
std::pair<std::uint64_t, double> SearchOnOneThread(const SearchPlan& plan, ScanKernel kernel,
                                                   std::uint64_t itemsPerStretch) {
  std::uint64_t next = 0, tested = 0;
  const double start = CpuSeconds();
  {
    BandSearch search(plan, {.threads = 1, .itemsPerStretch = itemsPerStretch}, kernel,
                      [&]() -> std::optional<std::uint64_t> {
                        if (next == plan.BandCount()) return std::nullopt;
                        return next++;
                      });
    while (const std::optional<BandResult> band = search.Next()) tested += band->candidates;
  }
  return {tested, CpuSeconds() - start};
}

// Candidates a CPU second on one thread over the stretch of bands that the search takes at
// `product`: some slices of it (of 256), as --estimate times them: two, or more where two are too
// little work to time (at the very top of a length a stretch's first fangs are few, and two slices
// take about a millisecond, less than the set-up of a search; a whole run does every slice).
double StretchRate(int digits, std::uint64_t product, ScanKernel kernel) {
  const SearchPlan whole(digits, WholeDigitRange(digits));
  const std::uint64_t width = (whole.Range().high - whole.Range().low) / whole.BandCount();
  const std::uint64_t index = (product - whole.Range().low) / width;
  const SearchPlan plan(
      digits, {whole.BandAt(index).low, whole.BandAt(index + whole.StretchAt(index) - 1).high});
  constexpr double kEnough = 1.0;  // CPU seconds: long enough for a shared machine
  std::uint64_t slices = 2;
  for (;;) {
    const auto [tested, seconds] = SearchOnOneThread(plan, kernel, slices);
    if (seconds >= kEnough || slices >= 256) return static_cast<double>(tested) / seconds;
    slices =
        std::min<std::uint64_t>(256, slices * static_cast<std::uint64_t>(kEnough / seconds + 1));
  }
}

// The search's CPU time over the plain method's on [product, product + width), one thread each.
double TimeAgainstPlain(int digits, std::uint64_t product, std::uint64_t width) {
  SearchOptions options;
  options.digits = digits;
  options.range = ProductRange{product, product + width};
  double start = CpuSeconds();
  const std::vector<FangPair> fast = FindFangPairs(options, searchKernel);
  const double fastSeconds = CpuSeconds() - start;
  start = CpuSeconds();
  const std::vector<FangPair> plain =
      testing::FindFangPairsPlainlyIn(digits, product, product + width);
  const double plainSeconds = CpuSeconds() - start;
  if (fast != plain) return -1;
  return fastSeconds / plainSeconds;
}

// Slices of about 10^9 candidates from the bottom, 0.9 x 10^d and 0.99 x 10^d on: each one's time
// over what the whole length's rate there (the stretch's, median of three) gives its candidates.
// A range's first fangs run from low / maxFang to sqrt(high), each with (high - low) / 9a second
// fangs of its partner residue, two thirds of them having one.
void SliceRate(benchmark::State& state, int digits) {
  const std::uint64_t high = Pow10(digits);
  const std::uint64_t places[3] = {high / 10, high / 10 * 9, high / 100 * 99};
  const double maxFang = static_cast<double>(FangBoundsOf(digits).max);
  SliceFigures figures;
  for (auto _ : state) {
    for (int place = 0; place < 3; ++place) {
      const double low = static_cast<double>(places[place]);
      const double spread = std::log(std::sqrt(low) / (low / maxFang));
      const auto width = static_cast<std::uint64_t>(1e9 * 27 / (2 * spread));
      const auto [candidates, seconds] = SearchOnOneThread(
          SearchPlan(digits, {places[place], std::min(high, places[place] + width)}), searchKernel,
          0);
      const double rate = static_cast<double>(candidates) / seconds;
      std::vector<double> whole;
      for (int round = 0; round < 3; ++round)
        whole.push_back(StretchRate(digits, places[place], searchKernel));
      figures.againstWhole[place] = vampires::bench::Median(whole) / rate;
      state.counters[std::string("candidates_") + std::to_string(place)] =
          static_cast<double>(candidates);
    }
  }
  state.counters["bottom"] = figures.againstWhole[0];
  state.counters["top"] = figures.againstWhole[1];
  state.counters["very_top"] = figures.againstWhole[2];
  (digits == 16 ? slices16 : slices18) = figures;
}

// Near the bottom (10^(d-1)), at 0.9 x 10^d and at 0.99 x 10^d: the rates (medians of three),
// the top's over the bottom's, and the time against the plain method on a narrow slice (the plain
// method tries every pair, so the slice holds a few million pairs; the search's per-first-fang cost
// rules there).
void FlatRate(benchmark::State& state, int digits, std::uint64_t plainWidth) {
  const std::uint64_t bottom = Pow10(digits - 1), high = Pow10(digits);
  const std::uint64_t top = high / 10 * 9, veryTop = high / 100 * 99;
  double rates[3] = {};
  double plainRatios[2] = {};
  for (auto _ : state) {
    // Three rounds over the three places, each place's median: a shared machine's speed drifts.
    double rounds[3][3] = {};
    for (auto& round : rounds) {
      round[0] = StretchRate(digits, bottom, searchKernel);
      round[1] = StretchRate(digits, top, searchKernel);
      round[2] = StretchRate(digits, veryTop, searchKernel);
    }
    for (int place = 0; place < 3; ++place) {
      double at[3] = {rounds[0][place], rounds[1][place], rounds[2][place]};
      std::sort(std::begin(at), std::end(at));
      rates[place] = at[1];
    }
    plainRatios[0] = TimeAgainstPlain(digits, bottom + plainWidth, plainWidth);
    plainRatios[1] = TimeAgainstPlain(digits, top, 20 * plainWidth);
  }
  if (plainRatios[0] < 0 || plainRatios[1] < 0) state.SkipWithError("the searches disagree");
  state.counters["bottom_G_per_s"] = rates[0] / 1e9;
  state.counters["top_G_per_s"] = rates[1] / 1e9;
  state.counters["very_top_G_per_s"] = rates[2] / 1e9;
  state.counters["top_over_bottom"] = rates[1] / rates[0];
  state.counters["very_top_over_bottom"] = rates[2] / rates[0];
  state.counters["vs_plain_bottom"] = plainRatios[0];
  state.counters["vs_plain_top"] = plainRatios[1];
  state.SetLabel(std::string(KernelName(searchKernel)) + " kernel");
  FlatRateFigures figures;
  std::copy(std::begin(rates), std::end(rates), std::begin(figures.rates));
  figures.againstPlainAtBottom = plainRatios[0];
  (digits == 16 ? flat16 : flat18) = figures;
}

// The avx2 kernel's rate a candidate over the carry kernel's, each on one thread over the stretch
// of bands at the bottom (10^(d-1)), the middle (10^d / 2) and the top (0.99 x 10^d): the two in
// turn, three rounds, each place's median of the rounds' ratios.
struct KernelRatios {
  double ratios[3] = {};
};
std::optional<KernelRatios> avx2OverCarry16, avx2OverCarry18;
constexpr const char* kKernelPlaces[3] = {"at the bottom", "in the middle", "at the top"};

void Avx2AgainstCarry(benchmark::State& state, int digits) {
  const std::uint64_t high = Pow10(digits);
  const std::uint64_t places[3] = {high / 10, high / 2, high / 100 * 99};
  KernelRatios figures;
  for (auto _ : state) {
    for (int place = 0; place < 3; ++place) {
      std::vector<double> rounds;
      for (int round = 0; round < 3; ++round) {
        const double avx2 = StretchRate(digits, places[place], ScanKernel::Avx2);
        rounds.push_back(avx2 / StretchRate(digits, places[place], ScanKernel::Carry));
      }
      figures.ratios[place] = vampires::bench::Median(rounds);
    }
  }
  state.counters["bottom"] = figures.ratios[0];
  state.counters["middle"] = figures.ratios[1];
  state.counters["top"] = figures.ratios[2];
  (digits == 16 ? avx2OverCarry16 : avx2OverCarry18) = figures;
}

// 18 digits as fast a candidate as 16 at the bottom, the top and the very top, and the search well
// ahead of the plain method at the bottom of 18 digits, where its first fangs get the fewest
// second fangs.
int CheckTargets() {
  vampires::bench::Targets targets;
  // The AVX2 kernel, what most x86-64 machines without AVX-512 run, twice the carry kernel's rate.
  for (const auto& [digits, figures] : {std::pair{16, avx2OverCarry16}, {18, avx2OverCarry18}}) {
    if (!figures) continue;
    for (int place = 0; place < 3; ++place) {
      targets.AtLeast("the avx2 kernel's rate over the carry kernel's, " + std::to_string(digits) +
                          " digits " + kKernelPlaces[place],
                      figures->ratios[place], 2.0);
    }
  }
  if (flat16 && flat18) {
    for (int place = 0; place < 3; ++place) {
      targets.AtLeast(std::string("18 digits' rate over 16 digits' ") + kRatePlaces[place],
                      flat18->rates[place] / flat16->rates[place], 0.9);
    }
  }
  if (flat18) {
    if (flat18->againstPlainAtBottom < 0) {
      targets.Failed("the search against the plain method", "their pairs differ");
    } else {
      targets.AtMost("the search's time over the plain method's at the bottom of 18 digits",
                     flat18->againstPlainAtBottom, 1.0 / 3);
    }
  }
  // A range pays for its candidates, not for its first fangs.
  for (const auto& [digits, figures] : {std::pair{16, slices16}, {18, slices18}}) {
    if (!figures) continue;
    for (int place = 0; place < 3; ++place) {
      targets.AtMost("a slice of 10^9 candidates' time over the whole length's rate, " +
                         std::to_string(digits) + " digits " + kRatePlaces[place],
                     figures->againstWhole[place], 1.2);
    }
  }
  return targets.ExitStatus();
}

}  // namespace
}  // namespace vampires::vampgen

int main(int argc, char** argv) {
  using namespace vampires::vampgen;
  bool with14 = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--with-14-digits") == 0) {
      with14 = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // VAMPGEN_KERNEL=NAME runs the searches with that kernel, as vampgen does.
  const char* kernelName = std::getenv("VAMPGEN_KERNEL");
  const vampires::Result<ScanKernel> kernel = ChooseKernel(
      std::nullopt, kernelName ? std::optional<std::string_view>(kernelName) : std::nullopt);
  if (!kernel) {
    std::fprintf(stderr, "%s\n", kernel.error().c_str());
    return 2;
  }
  searchKernel = *kernel;
  benchmark::RegisterBenchmark("PlainEightDigits", PlainEightDigits)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("FastEightDigits", FastEightDigits)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  const std::pair<const char*, ScanKernel> loops[] = {{"Avx512Vbmi", ScanKernel::Avx512Vbmi},
                                                      {"Avx512", ScanKernel::Avx512},
                                                      {"Avx2", ScanKernel::Avx2},
                                                      {"Neon", ScanKernel::Neon},
                                                      {"CarryFlag", ScanKernel::Carry},
                                                      {"PortableCarry", ScanKernel::Portable}};
  for (const int digits : {12, 14, 16, 18}) {
    for (const auto& [name, kernel] : loops) {
      const std::string title =
          "ScanLoop/" + std::string(name) + "/" + std::to_string(digits) + "Digits";
      benchmark::RegisterBenchmark(title.c_str(), [kernel, digits](benchmark::State& state) {
        ScanLoop(state, kernel, digits);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("FlatRate16Digits",
                               [](benchmark::State& state) { FlatRate(state, 16, 2000000); })
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("FlatRate18Digits",
                               [](benchmark::State& state) { FlatRate(state, 18, 1000000); })
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  for (const int digits : {16, 18}) {
    benchmark::RegisterBenchmark(("SliceRate" + std::to_string(digits) + "Digits").c_str(),
                                 [digits](benchmark::State& state) { SliceRate(state, digits); })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  if (KernelRuns(ScanKernel::Avx2) && KernelRuns(ScanKernel::Carry)) {
    for (const int digits : {16, 18}) {
      benchmark::RegisterBenchmark(
          ("Avx2AgainstCarry" + std::to_string(digits) + "Digits").c_str(),
          [digits](benchmark::State& state) { Avx2AgainstCarry(state, digits); })
          ->Unit(benchmark::kSecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
  benchmark::RegisterBenchmark("TenDigitsOneThread", TenDigitsOneThread)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("TenDigitsAllCores", TenDigitsAllCores)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("TwelveDigitsOneThread", TwelveDigitsOneThread)
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("TwelveDigitsAllCores", TwelveDigitsAllCores)
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  if (with14) {
    benchmark::RegisterBenchmark("FourteenDigitsAllCores", FourteenDigitsAllCores)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("FourteenDigitsOneThread", FourteenDigitsOneThread)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return CheckTargets();
}
