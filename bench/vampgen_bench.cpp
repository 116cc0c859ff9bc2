// The fast fang-pair search beside the plain method, the inner scan's loops side by side on the
// same work, and the 10- and 12-digit counts on one thread and on every core, in wall-clock time
// (the search runs on worker threads). `--with-14-digits` adds the 14-digit count on every core
// (minutes of work) and on one thread (about an hour).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/plain_fang_search.hpp"
#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_search.hpp"
#include "vampgen/scan/low_group_scan.hpp"

namespace vampires::vampgen {
namespace {

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void CountOnce(benchmark::State& state, int digits, int threads, std::uint64_t expectedNumbers) {
  SearchOptions options;
  options.digits = digits;
  options.threads = threads;
  for (auto _ : state) {
    const SearchCounts counts = CountFangPairs(options);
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

// Sixteen first fangs of one residue modulo 10^4, spread over the fangs, each against all its
// second fangs: the work of the scan from twelve digits on, for each loop the processor runs.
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
      const std::uint64_t a = near - near % kGroup + kResidue;
      const BRange range = RangeOfSecondFang(a, low, high, fangs.max);
      matches += scan.Matches(a, range.start, range.count).size();
      candidates += range.count;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(static_cast<std::int64_t>(candidates));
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
  benchmark::RegisterBenchmark("PlainEightDigits", PlainEightDigits)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("FastEightDigits", FastEightDigits)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  const std::pair<const char*, ScanKernel> loops[] = {{"Avx512", ScanKernel::kAvx512},
                                                      {"CarryFlag", ScanKernel::kCarry},
                                                      {"PortableCarry", ScanKernel::kPortable}};
  for (const int digits : {12, 14}) {
    for (const auto& [name, kernel] : loops) {
      const std::string title =
          "ScanLoop/" + std::string(name) + "/" + std::to_string(digits) + "Digits";
      benchmark::RegisterBenchmark(title.c_str(), [kernel, digits](benchmark::State& state) {
        ScanLoop(state, kernel, digits);
      })->Unit(benchmark::kMillisecond);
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
  return 0;
}
