// Every kernel of the inner scan against a digit-by-digit reckoning of what it must compute, on
// random and adversarial windows, candidate by candidate: each window is scanned once for every
// sum its candidates have, so that a single wrong carry anywhere shows as a candidate reported
// under the wrong sum. Then each kernel's whole matches against the portable kernel's, and the
// short-range scan's pairs of each kernel against the portable one's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_scanner.hpp"
#include "vampgen/scan/low_group_scan.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {
namespace {

// The signature of `value` as `digits` digits, leading zeros counted, one digit at a time.
Signature DigitByDigit(std::uint64_t value, int digits) {
  std::uint32_t sum = 0;
  for (int k = 0; k < digits; ++k, value /= 10) sum += kDigitWeight[value % 10];
  return static_cast<Signature>(sum);
}

// What a kernel must add up for candidate b of a window based at U x 10^8: the product's low four
// digits less b's, and the eight digits of q - U x 10^8, q = floor(a x b / 10^4).
Signature ExpectedSum(std::uint64_t a, std::uint64_t b, std::uint64_t base) {
  const std::uint64_t product = a * b;
  return static_cast<Signature>(DigitByDigit(product % 10000, 4) - DigitByDigit(b % 10000, 4) +
                                DigitByDigit(product / 10000 - base, 8));
}

// A run of candidates b = start + 9k (k < count) of one first fang.
struct FangRun {
  std::string what;
  std::uint64_t a, start, count;
};

// The run cut into windows (b's low group does not wrap, U stays), each at most `longest`
// candidates long, by a rule of its own rather than LowGroupScan's.
std::vector<Window> WindowsOf(const FangRun& run, std::mt19937_64& random) {
  std::vector<Window> windows;
  std::uniform_int_distribution<std::uint32_t> longest(1, 96);
  std::uint32_t limit = 0;
  for (std::uint64_t k = 0; k < run.count; ++k) {
    const std::uint64_t b = run.start + 9 * k;
    const std::uint64_t above = run.a * b / 1000000000000ull;
    Window* last = windows.empty() ? nullptr : &windows.back();
    if (last == nullptr || last->count == limit || b / 10000 != last->firstB / 10000 ||
        last->base != above * 100000000) {
      windows.push_back({run.a, b, 0, RowIndexOf(b % 10000), above * 100000000, 0});
      last = &windows.back();
      limit = longest(random);
    }
    ++last->count;
  }
  return windows;
}

std::string Describe(const Window& w) {
  return "a " + std::to_string(w.a) + ", b from " + std::to_string(w.firstB) + ", " +
         std::to_string(w.count) + " candidates, target " + std::to_string(w.target);
}

// Scans each window of each run under every sum its candidates have; the first window that
// differs is reported, per run.
void ExpectEveryCandidatesSum(ScanKernel kernel, const std::vector<FangRun>& runs) {
  std::mt19937_64 random(2718);
  for (const FangRun& run : runs) {
    SCOPED_TRACE(run.what);
    const std::unique_ptr<WindowKernel> scan = MakeWindowKernel(kernel);
    scan->SetResidue(static_cast<std::uint32_t>(run.a % 10000));
    scan->StartFang(run.a);
    bool same = true;
    for (Window window : WindowsOf(run, random)) {
      std::map<Signature, std::vector<std::uint64_t>> bySum;
      for (std::uint32_t k = 0; k < window.count; ++k) {
        const std::uint64_t b = window.firstB + 9 * std::uint64_t{k};
        bySum[ExpectedSum(run.a, b, window.base)].push_back(b);
      }
      for (const auto& [sum, expected] : bySum) {
        window.target = sum;
        std::vector<std::uint64_t> matches;
        scan->Scan(window, matches);
        if (matches != expected) {
          ADD_FAILURE() << Describe(window) << ": " << matches.size() << " matches, "
                        << expected.size() << " expected";
          same = false;
          break;
        }
      }
      if (!same) break;
    }
  }
}

// The first b = b0 + 9k at or past `b0` whose q = floor(a x b / 10^4) reaches `q`.
std::uint64_t FirstReaching(std::uint64_t a, std::uint64_t b0, std::uint64_t q) {
  const std::uint64_t b = CeilDiv(q * 10000, a);
  return b <= b0 ? b0 : b0 + CeilDiv(b - b0, 9) * 9;
}

// Runs of fangs of 6, 7 and 8 digits (12, 14 and 16-digit products): random ones; runs across a
// change of U, where q - U x 10^8 ends at 99999999 and starts again below zero in the linear term;
// runs across q's piece and group boundaries (every carry from one two-digit piece into the next,
// pieces at 99 and groups at 9999); residues 0 and 9999; the largest fangs.
std::vector<FangRun> TestRuns() {
  std::vector<FangRun> runs;
  std::mt19937_64 random(31415);
  for (int digits = 6; digits <= 8; ++digits) {
    const std::uint64_t low = Pow10(digits - 1), high = Pow10(digits) - 1;
    std::uniform_int_distribution<std::uint64_t> fang(low, high);
    for (int k = 0; k < 60; ++k) {
      const std::uint64_t a = fang(random);
      const std::uint64_t start = std::uniform_int_distribution<std::uint64_t>(a, high)(random);
      const std::uint64_t count = std::min<std::uint64_t>(3000, (high - start) / 9 + 1);
      runs.push_back({std::to_string(digits) + "-digit fangs, random", a, start, count});
    }
    for (int k = 0; k < 40; ++k) {
      const std::uint64_t a = fang(random);
      const std::uint64_t b0 = std::uniform_int_distribution<std::uint64_t>(a, high)(random);
      const std::uint64_t q0 = a * b0 / 10000;
      // The next change of U, and of each lower piece and group boundary, from q0 on.
      for (const std::uint64_t unit : {100000000ull, 1000000ull, 10000ull, 100ull}) {
        const std::uint64_t b = FirstReaching(a, b0, (q0 / unit + 1) * unit);
        if (b > high + 9 * 40) continue;
        const std::uint64_t start = b >= b0 + 9 * 40 ? b - 9 * 40 : b0;
        runs.push_back({std::to_string(digits) + "-digit fangs, q across a multiple of " +
                            std::to_string(unit),
                        a, start, 80});
      }
    }
    for (const std::uint64_t a :
         {low + 10000 - low % 10000, high - high % 10000, high, high - 9, low + 9999}) {
      runs.push_back({std::to_string(digits) + "-digit fangs, a = " + std::to_string(a), a,
                      high - 9 * 2999, 3000});
    }
  }
  return runs;
}

TEST(ScanKernels, EveryKernelSumsEveryCandidateAsTheDigitsSay) {
  const std::vector<FangRun> runs = TestRuns();
  for (const ScanKernel kernel : kScanKernels) {
    SCOPED_TRACE(std::string(KernelName(kernel)));
    if (!KernelRuns(kernel)) {
      std::printf("skipping the %s kernel: %s\n", std::string(KernelName(kernel)).c_str(),
                  WhyKernelCannotRun(kernel).c_str());
      continue;
    }
    ExpectEveryCandidatesSum(kernel, runs);
  }
}

// The whole scan, its own windows and targets, each kernel against the portable one.
TEST(ScanKernels, EveryKernelMatchesAsThePortableOneDoes) {
  std::vector<FangRun> runs = TestRuns();
  for (FangRun& run : runs) run.count = std::min<std::uint64_t>(run.count * 10, 30000);
  LowGroupScan portable(ScanKernel::kPortable);
  for (const ScanKernel kernel : kScanKernels) {
    if (kernel == ScanKernel::kPortable || !KernelRuns(kernel)) continue;
    SCOPED_TRACE(std::string(KernelName(kernel)));
    LowGroupScan scan(kernel);
    for (const FangRun& run : runs) {
      // Runs whose fangs would step past the largest of their length end there.
      const std::uint64_t high = Pow10(run.a >= 10000000 ? 8 : run.a >= 1000000 ? 7 : 6) - 1;
      const std::uint64_t count = std::min(run.count, (high - run.start) / 9 + 1);
      portable.SetResidue(static_cast<std::uint32_t>(run.a % 10000));
      scan.SetResidue(static_cast<std::uint32_t>(run.a % 10000));
      const auto expected = portable.Matches(run.a, run.start, count);
      const std::vector<std::uint64_t> copy(expected.begin(), expected.end());
      const auto matches = scan.Matches(run.a, run.start, count);
      ASSERT_EQ(std::vector<std::uint64_t>(matches.begin(), matches.end()), copy) << run.what;
    }
  }
}

// The scan of short ranges (up to ten digits, and narrow bands above): the same pairs whatever the
// kernel, over whole second-fang ranges of 4 to 16-digit products.
TEST(ScanKernels, ShortRangeScanFindsThePortablePairs) {
  std::mt19937_64 random(1618);
  for (int digits = 4; digits <= 16; digits += 2) {
    SCOPED_TRACE(digits);
    const FangBounds fangs = FangBoundsOf(digits);
    const Scanner portable(digits, true, ScanKernel::kPortable);
    std::vector<std::uint64_t> firsts;
    std::uniform_int_distribution<std::uint64_t> fang(fangs.min, fangs.max);
    for (int k = 0; k < 12; ++k) firsts.push_back(fang(random));
    firsts.push_back(fangs.max);
    for (const ScanKernel kernel : kScanKernels) {
      if (kernel == ScanKernel::kPortable || !KernelRuns(kernel)) continue;
      const Scanner scanner(digits, true, kernel);
      for (const std::uint64_t a : firsts) {
        const BRange range = RangeOfSecondFang(a, Pow10(digits - 1), Pow10(digits), fangs.max);
        Hits expected, found;
        portable.Scan(a, range, expected);
        scanner.Scan(a, range, found);
        EXPECT_EQ(found.products, expected.products) << KernelName(kernel) << ", a " << a;
      }
    }
  }
}

}  // namespace
}  // namespace vampires::vampgen
