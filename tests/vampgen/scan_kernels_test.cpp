// Every kernel of the inner scan against a digit-by-digit reckoning of what it must compute, on
// random and adversarial windows, candidate by candidate: each window is scanned once for every
// sum its candidates have, so that a single wrong carry anywhere shows as a candidate reported
// under the wrong sum (each kernel in its own sums: 16-bit, or two bytes). Then each kernel's whole
// scan against the digits, and the short-range scan's pairs of each kernel against the digits too.
// Each test runs once for each kernel (tests/support/each_kernel.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/digit_signature.hpp"
#include "tests/support/each_kernel.hpp"
#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_scanner.hpp"
#include "vampgen/scan/group_steps_carry.hpp"
#include "vampgen/scan/group_steps_portable.hpp"
#include "vampgen/scan/low_group_scan.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {
namespace {

using testing::DigitByDigit;
using testing::MatchesDigitByDigit;

// A run of candidates b = start + 9k (k < count) of one first fang of digits / 2 digits.
struct FangRun {
  std::string what;
  int digits;
  std::uint64_t a, start, count;
  bool wholeWindows = false;  // windows cut only where b's low group wraps and U changes
};

// The windows' q = floor(a x b / 10^4) less U x 10^(4g) has g four-digit groups: 2, 3 at 18 digits.
int GroupsOf(int digits) { return digits > 16 ? 3 : 2; }
std::uint64_t WidthOf(int digits) { return Pow10(4 * GroupsOf(digits)); }

// What a kernel must add up, in its sums, for candidate b of a window from firstB based at `base`:
// the product's low four digits less b's, the digits of q - U x width (U of b), what b's digits
// above its low four lack of firstB's, and what b's U has over the base's (a kernel that takes
// whole runs keeps firstB's target past wraps of b's low group and changes of U).
Signature ExpectedSum(SignatureSums sums, int digits, std::uint64_t a, std::uint64_t b,
                      std::uint64_t firstB, std::uint64_t base) {
  const std::uint64_t product = a * b;
  const std::uint64_t width = WidthOf(digits);
  const std::uint64_t above = product / 10000 / width;
  const int highDigits = 4 * (GroupsOf(digits) - 1);
  const Signature low = SubtractSignatures(sums, DigitByDigit(product % 10000, 4, sums),
                                           DigitByDigit(b % 10000, 4, sums));
  const Signature high = SubtractSignatures(sums, DigitByDigit(firstB / 10000, highDigits, sums),
                                            DigitByDigit(b / 10000, highDigits, sums));
  const Signature u =
      SubtractSignatures(sums, DigitByDigit(above, 4, sums), DigitByDigit(base / width, 4, sums));
  return AddSignatures(sums, AddSignatures(sums, AddSignatures(sums, low, high), u),
                       DigitByDigit(product / 10000 - above * width, 4 * GroupsOf(digits), sums));
}

// The run cut into windows (U stays and b's low group does not wrap, unless the kernel takes whole
// runs), each at most `longest` candidates long, by a rule of its own rather than LowGroupScan's.
// Whole-run windows are at times long enough to hold two wraps or a change of U; a run of whole
// windows is cut only where it must be.
std::vector<Window> WindowsOf(const FangRun& run, const WindowKernel& kernel,
                              std::mt19937_64& random) {
  std::vector<Window> windows;
  std::uniform_int_distribution<std::uint32_t> shortest(1, 96), longest(1, 2500);
  std::uint32_t limit = 0;
  const std::uint64_t width = WidthOf(run.digits);
  const bool whole = kernel.TakesWholeRuns();
  for (std::uint64_t k = 0; k < run.count; ++k) {
    const std::uint64_t b = run.start + 9 * k;
    const std::uint64_t base = run.a * b / 10000 / width * width;
    Window* last = windows.empty() ? nullptr : &windows.back();
    if (last == nullptr || last->count == limit ||
        (!whole && (last->base != base || b / 10000 != last->firstB / 10000))) {
      windows.push_back(
          {run.a, b, 0, RowIndexOf(b % 10000), base, 0, GroupsOf(run.digits), kernel.Sums()});
      last = &windows.back();
      limit = whole && windows.size() % 2 == 1 ? longest(random) : shortest(random);
      if (run.wholeWindows) limit = 0xffffffff;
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
    const std::unique_ptr<WindowKernel> scan = MakeWindowKernel(kernel, GroupsOf(run.digits));
    scan->SetResidue(static_cast<std::uint32_t>(run.a % 10000));
    scan->StartFang(run.a);
    bool same = true;
    for (Window window : WindowsOf(run, *scan, random)) {
      std::map<Signature, std::vector<std::uint64_t>> bySum;
      for (std::uint32_t k = 0; k < window.count; ++k) {
        const std::uint64_t b = window.firstB + 9 * std::uint64_t{k};
        bySum[ExpectedSum(scan->Sums(), run.digits, run.a, b, window.firstB, window.base)]
            .push_back(b);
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

// Runs from candidates b whose q has just reached a multiple of the window width while the linear
// term ah x b + r x bh is still 1 short of it (modulo 9ah): the vector loop must start exactly past
// such candidates. Small residues r make them common.
void AddRunsJustShortOfTheBase(int digits, std::mt19937_64& random, std::vector<FangRun>& runs) {
  const std::uint64_t low = Pow10(digits / 2 - 1), high = Pow10(digits / 2) - 1;
  const std::uint64_t width = WidthOf(digits);
  std::uniform_int_distribution<std::uint64_t> highPart(low / 10000 + 1, high / 10000);
  std::uniform_int_distribution<std::uint64_t> residue(1, 60);
  int found = 0;
  for (int tries = 0; tries < 400 && found < 8; ++tries) {
    const std::uint64_t ah = highPart(random), r = residue(random), a = ah * 10000 + r;
    for (std::uint64_t base = width; base <= a * high / 10000 && found < 8; base += width) {
      for (std::uint64_t b = std::max(a, CeilDiv(base * 10000, a)); b <= high; ++b) {
        const std::uint64_t linear = ah * b + r * (b / 10000);
        if (linear >= base) break;
        if ((base - linear) % (9 * ah) != 1) continue;
        runs.push_back({std::to_string(digits) + " digits, linear term 1 short of the base", digits,
                        a, b, 40});
        ++found;
      }
    }
  }
}

// A (residue, bl) for each table entry whose signature is 0 or 0xffff, with and without a carry,
// where found: the scalar kernels' compare against 0x10000 sits between them.
std::vector<std::pair<std::uint32_t, std::uint32_t>> EntriesAtTheCompare() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
  bool seen[2][2] = {};
  for (std::uint32_t r = 1; r < 10000 && found.size() < 4; r += 7) {
    for (std::uint32_t bl = 0; bl < 10000; ++bl) {
      const auto signature =
          static_cast<Signature>(DigitByDigit(r * bl % 10000, 4) - DigitByDigit(bl, 4));
      if (signature != 0 && signature != 0xffff) continue;
      const bool carries = r * bl % 10000 + 18 * r % 10000 >= 10000;
      bool& done = seen[signature == 0][carries];
      if (done) continue;
      done = true;
      found.emplace_back(r, bl);
    }
  }
  return found;
}

// Runs of fangs of 6, 7, 8 and 9 digits (12 to 18-digit products): random ones; runs across a
// change of U, where q less the base ends at its largest (every piece 99, every group 9999) and
// starts again below zero in the linear term; runs across q's piece and group boundaries (every
// carry from one two-digit piece into the next); first candidates just short of a change of U in
// the linear term; residues 0 and 9999; steps that add nothing to q's low group; table entries at
// the edges of the scalar kernels' carry compare; the largest fangs.
std::vector<FangRun> TestRuns() {
  std::vector<FangRun> runs;
  std::mt19937_64 random(31415);
  for (int fangDigits = 6; fangDigits <= 9; ++fangDigits) {
    const int digits = 2 * fangDigits;
    const std::string size = std::to_string(digits) + " digits, ";
    const std::uint64_t low = Pow10(fangDigits - 1), high = Pow10(fangDigits) - 1;
    std::uniform_int_distribution<std::uint64_t> fang(low, high);
    for (int k = 0; k < 60; ++k) {
      const std::uint64_t a = fang(random);
      const std::uint64_t start = std::uniform_int_distribution<std::uint64_t>(a, high)(random);
      const std::uint64_t count = std::min<std::uint64_t>(3000, (high - start) / 9 + 1);
      runs.push_back({size + "random", digits, a, start, count});
    }
    for (int k = 0; k < 40; ++k) {
      const std::uint64_t a = fang(random);
      const std::uint64_t b0 = std::uniform_int_distribution<std::uint64_t>(a, high)(random);
      const std::uint64_t q0 = a * b0 / 10000;
      // The next change of U, and of each lower group and piece boundary, from q0 on.
      for (const std::uint64_t unit :
           {WidthOf(digits), std::uint64_t{100000000}, std::uint64_t{1000000}, std::uint64_t{10000},
            std::uint64_t{100}}) {
        const std::uint64_t b = FirstReaching(a, b0, (q0 / unit + 1) * unit);
        if (b > high + 9 * 40) continue;
        const std::uint64_t start = b >= b0 + 9 * 40 ? b - 9 * 40 : b0;
        runs.push_back(
            {size + "q across a multiple of " + std::to_string(unit), digits, a, start, 80});
      }
    }
    AddRunsJustShortOfTheBase(digits, random, runs);
    // b's low group wraps after j candidates: at each end of a vector of 32 or 64 lanes, and
    // within them.
    for (const std::uint64_t j : {0, 1, 2, 31, 32, 33, 63, 64, 65, 127, 128, 1111}) {
      const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(low, high / 2)(random);
      const std::uint64_t bh =
          std::uniform_int_distribution<std::uint64_t>(a / 10000 + 1, high / 10000 - 1)(random);
      const std::uint64_t bl = (j == 0 ? 0 : 10000 - 9 * j) + random() % 9;
      runs.push_back({size + "b's low group wraps after " + std::to_string(j) + " candidates",
                      digits, a, bh * 10000 + bl, 300});
    }
    // A vector of 64 that starts at the last entry of a table laid out as one cycle (bl = 9999),
    // at once or a vector on: it reads the copy of the cycle's start.
    for (const std::uint64_t bl : {9999, 9999 - 9 * 64}) {
      const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(low, high / 2)(random);
      const std::uint64_t bh =
          std::uniform_int_distribution<std::uint64_t>(a / 10000 + 1, high / 10000 - 1)(random);
      runs.push_back({size + "a vector from bl = 9999", digits, a, bh * 10000 + bl, 300});
    }
    for (const std::uint64_t a :
         {low + 10000 - low % 10000, high - high % 10000, high, high - 9, low + 9999}) {
      runs.push_back({size + "a = " + std::to_string(a), digits, a, high - 9 * 2999, 3000});
    }
    // a with floor(18a / 10^4) = 0 (mod 10^4): a step adds nothing to q's low group.
    for (std::uint64_t k = 1; k < 180; ++k) {
      const std::uint64_t a = CeilDiv(k * 100000000, 18);
      if (a < low || a > high || 18 * a / 10000 % 10000 != 0) continue;
      runs.push_back({size + "q's low group stepped by 0, a = " + std::to_string(a), digits, a,
                      std::max(a, high - 9 * 1999), 2000});
    }
  }
  // 18-digit windows of a whole run of b's low group (1112 candidates). With a near 10^9 q less the
  // base grows by almost 10^9 through one: its top four digits take eleven values, the first change
  // at candidate 1 or 21; the avx2 and neon kernels hold its digits from the eighth on in one byte,
  // whose base moves every five vectors or so there, every 16 with a near 3.16 x 10^8.
  for (const auto& [a, start] : {std::pair{999998761ull, 807110000ull},
                                 {999998761ull, 145280000ull},
                                 {316227767ull, 500010000ull}}) {
    runs.push_back({"18 digits, a whole run of b's low group, a = " + std::to_string(a), 18, a,
                    start, 1112, true});
  }
  for (const auto& [r, bl] : EntriesAtTheCompare()) {
    for (const std::uint64_t ah : {1234ull, 9876ull}) {
      runs.push_back({"16 digits, a table entry at the carry compare's edge", 16, ah * 10000 + r,
                      90000000 + bl - 9 * 20, 40});
    }
  }
  return runs;
}

class ScanKernels : public testing::EachKernel {};
VAMPIRES_FOR_EACH_KERNEL(ScanKernels);

TEST_P(ScanKernels, SumsEveryCandidateAsTheDigitsSay) {
  ExpectEveryCandidatesSum(Kernel(), TestRuns());
}

// The whole scan, its own windows and targets, of each kernel: exactly the b whose product's digits
// sum as those of a and b, in the kernel's sums (the kernels of one kind of sums agree candidate by
// candidate; all of them on every true pair).
TEST_P(ScanKernels, PassesTheCandidatesWhoseDigitsSumAlike) {
  std::vector<FangRun> runs = TestRuns();
  for (FangRun& run : runs) {
    // Runs whose fangs would step past the largest of their length end there.
    const std::uint64_t high = Pow10(run.digits / 2) - 1;
    run.count = std::min({run.count * 10, std::uint64_t{30000}, (high - run.start) / 9 + 1});
  }
  const SignatureSums sums = MakeWindowKernel(Kernel(), 2)->Sums();
  for (const FangRun& run : runs) {
    const std::vector<std::uint64_t> expected =
        MatchesDigitByDigit(sums, run.digits, run.a, run.start, run.count);
    LowGroupScan scan(run.digits, Kernel());
    scan.SetResidue(static_cast<std::uint32_t>(run.a % 10000));
    const auto matches = scan.Matches(run.a, run.start, run.count);
    ASSERT_EQ(std::vector<std::uint64_t>(matches.begin(), matches.end()), expected) << run.what;
  }
}

// The first fangs of one residue in turn through one scan, as the search takes them (a, a + 10^4,
// ...; now and then one skipped): what a kernel carries from one first fang to the next must be
// right for each.
TEST_P(ScanKernels, ScansAResiduesFirstFangsInTurn) {
  std::mt19937_64 random(1414);
  const SignatureSums sums = MakeWindowKernel(Kernel(), 2)->Sums();
  for (int digits = 12; digits <= 18; digits += 2) {
    const std::uint64_t low = Pow10(digits / 2 - 1), high = Pow10(digits / 2) - 1;
    LowGroupScan scan(digits, Kernel());
    const std::uint64_t r = std::uniform_int_distribution<std::uint64_t>(0, 9999)(random);
    scan.SetResidue(static_cast<std::uint32_t>(r));
    std::uint64_t a = low + 10000 * (1 + random() % 5) - low % 10000 + r;
    for (int k = 0; k < 40 && a <= high / 2; ++k, a += 10000 * (k % 7 == 0 ? 2 : 1)) {
      const std::uint64_t start = high - 9 * 2000 - random() % 9;
      const std::vector<std::uint64_t> expected = MatchesDigitByDigit(sums, digits, a, start, 2000);
      const auto matches = scan.Matches(a, start, 2000);
      ASSERT_EQ(std::vector<std::uint64_t>(matches.begin(), matches.end()), expected)
          << digits << " digits, a " << a;
    }
  }
}

// Residues in turn through one scan, each with one first fang, all of the same high digits (a
// narrow band's first fangs): what a kernel keeps of one first fang must not be taken for the next.
// The residues are 71 apart, so that r x 9 x 16 (a vector of lanes on) wraps 10^4 once more from
// each to the next.
TEST_P(ScanKernels, ScansResiduesInTurnAsANarrowBandDoes) {
  std::mt19937_64 random(1732);
  const SignatureSums sums = MakeWindowKernel(Kernel(), 2)->Sums();
  for (int digits = 12; digits <= 18; digits += 2) {
    const std::uint64_t low = Pow10(digits / 2 - 1), high = Pow10(digits / 2) - 1;
    LowGroupScan scan(digits, Kernel());
    const std::uint64_t ah = low / 10000 + 1 + random() % 50;
    const std::uint64_t firstResidue = random() % 9100;
    for (std::uint64_t r = firstResidue; r < firstResidue + 12 * 71; r += 71) {
      const std::uint64_t a = ah * 10000 + r;
      const std::uint64_t start = high - 9 * 2000 - random() % 9;
      const std::vector<std::uint64_t> expected = MatchesDigitByDigit(sums, digits, a, start, 2000);
      scan.SetResidue(static_cast<std::uint32_t>(r));
      const auto matches = scan.Matches(a, start, 2000);
      ASSERT_EQ(std::vector<std::uint64_t>(matches.begin(), matches.end()), expected)
          << digits << " digits, a " << a;
    }
  }
}

// The products a x b, b of `range`, whose digits are a's and b's together, counted digit by digit
// (the fangs of digits / 2 digits each, trailing zeros allowed), in the order of b.
std::vector<std::uint64_t> ProductsOfRearrangedDigits(int digits, std::uint64_t a, BRange range) {
  const auto counts = [](std::uint64_t value, int length) {
    std::uint64_t packed = 0;  // six bits per digit value
    for (int k = 0; k < length; ++k, value /= 10) packed += std::uint64_t{1} << (6 * (value % 10));
    return value == 0 ? packed : ~std::uint64_t{0};  // longer than `length`: matches nothing
  };
  std::vector<std::uint64_t> products;
  const std::uint64_t fangA = counts(a, digits / 2);
  for (std::uint64_t k = 0; k < range.count; ++k) {
    const std::uint64_t b = range.start + 9 * k;
    if (counts(a * b, digits) == fangA + counts(b, digits / 2)) products.push_back(a * b);
  }
  return products;
}

// The scan of short ranges (up to ten digits, and narrow bands above), each kernel's: exactly the
// pairs whose digits rearrange, over second-fang ranges of 4 to 18-digit products (their first
// 400000 candidates).
TEST_P(ScanKernels, ShortRangeScanFindsThePairsTheDigitsShow) {
  std::mt19937_64 random(1618);
  std::size_t pairs = 0;
  for (int digits = 4; digits <= 18; digits += 2) {
    SCOPED_TRACE(digits);
    const FangBounds fangs = FangBoundsOf(digits);
    const Scanner scanner(digits, true, Kernel());
    std::vector<std::uint64_t> firsts;
    std::uniform_int_distribution<std::uint64_t> fang(fangs.min, fangs.max);
    for (int k = 0; k < 12; ++k) firsts.push_back(fang(random));
    // The largest, and those whose 9a has low groups of 0 (a step that adds nothing to them).
    for (const std::uint64_t a : {fangs.max, fangs.min, fangs.min + 10000, fangs.min + 100000000}) {
      if (a <= fangs.max) firsts.push_back(a);
    }
    for (const std::uint64_t a : firsts) {
      BRange range = RangeOfSecondFang(a, Pow10(digits - 1), Pow10(digits), fangs.max);
      range.count = std::min<std::uint64_t>(range.count, 400000);
      Hits found;
      scanner.Scan(a, range, found);
      const std::vector<std::uint64_t> expected = ProductsOfRearrangedDigits(digits, a, range);
      EXPECT_EQ(found.products, expected) << "a " << a;
      pairs += expected.size();
    }
  }
  // The ranges hold pairs to find, so that a scan that finds none cannot pass.
  EXPECT_GT(pairs, 100u);
}

// The short-range scan's step of the product's groups, each kernel's, against plain addition: the
// product x (below 10^(4C)) plus 9a, over random values and values whose groups are 9999 or 0, so
// that a carry ripples through every group.
template <int C>
void ExpectGroupStepsAdd(const char* kernel, void (*step)(Groups&, const Groups&)) {
  SCOPED_TRACE(std::string(kernel) + ", " + std::to_string(C) + " groups");
  const auto split = [](std::uint64_t value, std::uint32_t bias) {
    std::uint32_t g[5] = {};
    for (int k = 0; k < C; ++k, value /= 10000)
      g[k] = static_cast<std::uint32_t>(value % 10000) + bias;
    return Groups{g[0], g[1], g[2], g[3], g[4]};
  };
  const std::uint64_t top = Pow10(4 * C);
  std::mt19937_64 random(C);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sums;
  for (int k = 0; k < 2000; ++k) {
    const std::uint64_t d = std::uniform_int_distribution<std::uint64_t>(
        1, std::min<std::uint64_t>(top / 2, 9000000000))(random);
    sums.emplace_back(std::uniform_int_distribution<std::uint64_t>(0, top - 1 - d)(random), d);
    // Every group but the top one at 9999, so that a carry ripples through them all; and a step
    // whose low group is 0.
    const std::uint64_t nines = Pow10(4 * (C - 1)) - 1 + Pow10(4 * (C - 1)) * (k % 5000);
    sums.emplace_back(nines, d);
    sums.emplace_back(top / 2 - 1, d - d % 10000);
  }
  for (const auto& [x, d] : sums) {
    if (x + d >= top) continue;
    Groups u = split(x, kGroupBias);
    step(u, split(d, 0));
    const Groups expected = split(x + d, kGroupBias);
    const std::uint32_t g[5] = {u.g0, u.g1, u.g2, u.g3, u.g4};
    const std::uint32_t e[5] = {expected.g0, expected.g1, expected.g2, expected.g3, expected.g4};
    for (int k = 0; k < C; ++k) ASSERT_EQ(g[k], e[k]) << x << " + " << d << ", group " << k;
  }
}

template <int C>
void ExpectEveryKernelsGroupStepsAdd() {
  ExpectGroupStepsAdd<C>("portable", StepGroupsPortably<C>);
#ifdef VAMPGEN_X86_KERNELS
  ExpectGroupStepsAdd<C>("carry", StepGroupsWithCarryFlag<C>);
#endif
}

TEST(GroupSteps, AddWithEveryCarry) {
  ExpectEveryKernelsGroupStepsAdd<2>();
  ExpectEveryKernelsGroupStepsAdd<3>();
  ExpectEveryKernelsGroupStepsAdd<4>();
  ExpectEveryKernelsGroupStepsAdd<5>();
}

}  // namespace
}  // namespace vampires::vampgen
