#include "vampgen/scan/low_group_scan.hpp"

#include <algorithm>

#include "vampgen/scan/low_group_scan_avx512.hpp"

namespace vampires::vampgen {
namespace {

constexpr std::uint64_t kWindowWidth =
    std::uint64_t{kGroup} * kGroup;  // the values of q in one window: 10^8

// Out of the loops, so that their registers stay free for the loops' values.
[[gnu::noinline, gnu::cold]] void Record(std::vector<std::uint64_t>& matches, std::uint64_t b) {
  matches.push_back(b);
}

// The loop holds each group biased by 2^32 - 10^4: stepping it past 9999 overflows the
// 32-bit register, and the overflow is the decimal carry into the next group.
constexpr std::uint32_t kBias = 0u - kGroup;
struct TwoGroups {
  std::uint32_t low = 0, high = 0;
};

TwoGroups BiasedGroups(std::uint64_t value) {
  return {static_cast<std::uint32_t>(value % kGroup) + kBias,
          static_cast<std::uint32_t>(value / kGroup % kGroup) + kBias};
}

// The signature table as seen through the bias: the address of a biased group's entry is computed
// as an integer, so that a look-up is one load with no subtraction, and the only pointer ever
// formed is that of the entry itself, inside the table.
class BiasedSignatures {
 public:
  explicit BiasedSignatures(const Signature* signatures)
      : base_(reinterpret_cast<std::uintptr_t>(signatures) -
              std::uintptr_t{kBias} * sizeof(Signature)) {}
  Signature operator[](std::uint32_t biasedGroup) const {
    return *reinterpret_cast<const Signature*>(base_ +
                                               std::uintptr_t{biasedGroup} * sizeof(Signature));
  }

 private:
  std::uintptr_t base_;
};

// q += step, plus the carry out of the product's low group, which the table entry holds (bit 16
// clear). On x86-64 the carry stays in the carry flag: compare, add-with-carry, a conditional
// re-bias (lea and cmov leave the flag alone) and an add-with-carry into the high group; compilers
// turn the portable form into unpredictable branches.
template <LowGroupScan::Kernel kCarry>
inline void Step(std::uint32_t entry, std::uint32_t& low, std::uint32_t& high, TwoGroups step) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VAMPGEN_PORTABLE_CARRY)
  if constexpr (kCarry != LowGroupScan::Kernel::kPortable) {
    std::uint32_t t;
    asm("cmpl $0x10000, %[e]\n\t"
        "adcl %[d0], %[q0]\n\t"
        "leal -10000(%q[q0]), %[t]\n\t"
        "cmovcl %[t], %[q0]\n\t"
        "adcl %[d1], %[q1]"
        : [q0] "+r"(low), [q1] "+r"(high), [t] "=&r"(t)
        : [e] "r"(entry), [d0] "r"(step.low), [d1] "r"(step.high)
        : "cc");
    return;
  }
#endif
  const std::uint32_t before = low;
  const std::uint32_t carryIn = entry < 0x10000;
  low += step.low + carryIn;
  const std::uint32_t carry = low < before || (carryIn && low == before);
  if (carry) low += kBias;
  high += step.high + carry;
}

// The loop over one window of `count` candidates, a and b the first two, each stepped by
// floor(18a / 10^4): two candidates side by side hide the latency of the carry's chain.
template <LowGroupScan::Kernel kCarry>
void ScanWindow(const std::uint32_t* entries, std::uint32_t count, TwoGroups a, TwoGroups b,
                TwoGroups step, Signature target, BiasedSignatures signatures, std::uint64_t firstB,
                std::vector<std::uint64_t>& matches) {
  std::uint32_t lowA = a.low, highA = a.high;  // candidates k, k + 2, ...
  std::uint32_t lowB = b.low, highB = b.high;  // k + 1, k + 3, ...
  const std::uint32_t* entry = entries;
  // Whole pairs only: a candidate past the window's end could hold a q beyond the window, whose
  // high group would wrap, so it is never looked up.
  for (const std::uint32_t* const pairsEnd = entries + (count & ~1u); entry != pairsEnd;
       entry += 2) {
    const std::uint32_t entryA = entry[0];
    const std::uint32_t entryB = entry[1];
    const auto sumA = static_cast<Signature>(entryA + signatures[lowA] + signatures[highA]);
    const auto sumB = static_cast<Signature>(entryB + signatures[lowB] + signatures[highB]);
    if (sumA == target) [[unlikely]]
      Record(matches, firstB + 9 * static_cast<std::uint64_t>(entry - entries));
    if (sumB == target) [[unlikely]]
      Record(matches, firstB + 9 * static_cast<std::uint64_t>(entry - entries + 1));
    Step<kCarry>(entryA, lowA, highA, step);
    Step<kCarry>(entryB, lowB, highB, step);
  }
  if (count % 2 != 0) {
    const auto sumA = static_cast<Signature>(*entry + signatures[lowA] + signatures[highA]);
    if (sumA == target) Record(matches, firstB + 9 * static_cast<std::uint64_t>(entry - entries));
  }
}

}  // namespace

bool LowGroupScan::Runs(Kernel kernel) { return kernel != Kernel::kAvx512 || RunsAvx512(); }

LowGroupScan::Kernel LowGroupScan::BestKernel() {
  return RunsAvx512() ? Kernel::kAvx512 : Kernel::kFlags;
}

LowGroupScan::LowGroupScan(Kernel kernel) : kernel_(kernel) {
  if (kernel_ == Kernel::kAvx512) {
    lowSignatures_.resize(9 * kRowLength + kPadding);
    highPieces_.resize(9 * kRowLength + kPadding);
  } else {
    table_.resize(9 * kRowLength + kPadding);
  }
}

void LowGroupScan::SetResidue(std::uint32_t residue) {
  if (kernel_ == Kernel::kAvx512) {
    BuildRowsAvx512(residue, kRowLength, RowSignatures().data(), lowSignatures_.data(),
                    highPieces_.data());
    return;
  }
  const GroupSignatureTable& signatures = GroupSignatures();
  const std::uint32_t stepOfTwo =
      18 * residue % kGroup;                             // the low group's growth two candidates on
  const std::uint32_t stepOfRow = 9 * residue % kGroup;  // from bl to bl + 9
  // Row by row, bl = m, m + 9, ..., so that the entries are written in order.
  for (std::uint32_t m = 0; m < 9; ++m) {
    std::uint32_t* row = table_.data() + IndexOf(m);
    std::uint32_t low = m * residue % kGroup;  // (r x bl) mod 10^4
    for (std::uint32_t bl = m; bl < kGroup; bl += 9) {
      const auto lowSignature = static_cast<Signature>(signatures[low] - signatures[bl]);
      const std::uint32_t noCarry = low + stepOfTwo < kGroup;
      *row++ = lowSignature | noCarry << 16;
      low += stepOfRow;
      if (low >= kGroup) low -= kGroup;
    }
  }
}

const std::vector<Signature>& LowGroupScan::RowSignatures() {
  static const std::vector<Signature> table = [] {
    std::vector<Signature> t(9 * kRowLength + kPadding);
    for (std::uint32_t bl = 0; bl < kGroup; ++bl) t[IndexOf(bl)] = GroupSignatures()[bl];
    return t;
  }();
  return table;
}

void LowGroupScan::MatchDirectly(std::uint64_t a, std::uint64_t start, std::uint32_t count) {
  const GroupSignatureTable& signatures = GroupSignatures();
  const auto fangA = static_cast<Signature>(signatures[a % kGroup] + signatures[a / kGroup]);
  for (std::uint64_t b = start, end = start + 9 * std::uint64_t{count}; b != end; b += 9) {
    std::uint32_t sum = 0;
    for (std::uint64_t rest = a * b, k = 0; k < 4; ++k, rest /= kGroup)
      sum += signatures[rest % kGroup];
    if (static_cast<Signature>(sum) ==
        static_cast<Signature>(fangA + signatures[b % kGroup] + signatures[b / kGroup])) {
      matches_.push_back(b);
    }
  }
}

std::span<const std::uint64_t> LowGroupScan::Matches(std::uint64_t a, std::uint64_t start,
                                                     std::uint64_t count) {
  matches_.clear();
  MatchWindows(a, start, count);
  return matches_;
}

void LowGroupScan::MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count) {
  const GroupSignatureTable& signatures = GroupSignatures();
  const std::uint64_t ah = a / kGroup;
  const std::uint64_t r = a % kGroup;
  const auto fangA = static_cast<Signature>(signatures[r] + signatures[ah]);
  const std::uint64_t stepOfTwo = 18 * a / kGroup;  // below 1.8 x 10^5 for eight-digit a
  const TwoGroups step = {static_cast<std::uint32_t>(stepOfTwo % kGroup),
                          static_cast<std::uint32_t>(stepOfTwo / kGroup)};
  const bool vector = kernel_ == Kernel::kAvx512;
  const VectorSteps vectorSteps =
      vector ? VectorStepsOf(static_cast<std::uint32_t>(ah)) : VectorSteps{};
  const std::uint64_t windowProducts = kWindowWidth * kGroup;  // 10^12: the products of one U
  std::uint64_t above = 0;  // U = floor(q / 10^8) of the current window
  std::uint64_t nextWindowB = 0;
  std::uint64_t b = start;
  std::uint64_t left = count;
  while (left > 0) {
    if (b >= nextWindowB) {
      above = a * b / windowProducts;
      nextWindowB = ((above + 1) * windowProducts + a - 1) / a;
    }
    const std::uint64_t bh = b / kGroup;
    const std::uint64_t bl = b % kGroup;
    // Up to the end of bl's run (bl + 9 (n - 1) < 10^4) and of U's window.
    const auto n = static_cast<std::uint32_t>(
        std::min({left, (kGroup - bl + 8) / 9, (nextWindowB - b + 8) / 9}));
    const std::uint64_t base = above * kWindowWidth;
    // The product as 16 digits (its low group, q's two and U) against the fangs as 8 digits each.
    const auto target = static_cast<Signature>(fangA + signatures[bh] - signatures[above]);
    const std::uint32_t index = IndexOf(bl);
    // The vector loop takes the linear part of q - U x 10^8 as it stands, so it starts where
    // that part is no longer below zero (only just past a change of U); the scalar loop does the
    // few candidates before.
    std::uint32_t scalar = n;
    std::uint64_t linear = 0;
    if (vector) {
      const std::uint64_t firstLinear = ah * b + r * bh;
      scalar = firstLinear >= base ? 0
                                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                         n, (base - firstLinear + 9 * ah - 1) / (9 * ah)));
      linear = firstLinear + 9 * ah * scalar - base;
    }
    if (scalar > 0 && vector) {
      MatchDirectly(a, b, scalar);
    } else if (scalar > 0) {
      const TwoGroups first = BiasedGroups(a * b / kGroup - base);
      const TwoGroups second = BiasedGroups(a * (b + 9) / kGroup - base);
      const std::uint32_t* entries = table_.data() + index;
      const BiasedSignatures biased(signatures.data());
      if (kernel_ == Kernel::kPortable) {
        ScanWindow<Kernel::kPortable>(entries, scalar, first, second, step, target, biased, b,
                                      matches_);
      } else {
        ScanWindow<Kernel::kFlags>(entries, scalar, first, second, step, target, biased, b,
                                   matches_);
      }
    }
    if (scalar < n) {
      const VectorWindow window{lowSignatures_.data() + index + scalar,
                                highPieces_.data() + index + scalar,
                                n - scalar,
                                static_cast<std::uint32_t>(linear),
                                target,
                                b + 9 * std::uint64_t{scalar}};
      ScanWindowAvx512(window, vectorSteps, matches_);
    }
    b += 9 * std::uint64_t{n};
    left -= n;
  }
}

}  // namespace vampires::vampgen
