#pragma once
// What the two kernels that step one candidate at a time (carry and portable) share: their table
// and their loop over a window. Each gives its own step of q (`Steps::Step<G>`).
//
// The loop keeps q = floor(a x b / 10^4), less the window's base, as G four-digit groups (two up to
// 16 digits, three at 18) and steps them by floor(18a / 10^4) two candidates on, the carry out of
// the product's low group coming from the table. Two candidates go side by side, since the carry
// from one step to the next is a chain of dependent instructions.
#include <cstdint>
#include <vector>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// The loop holds each group biased by 2^32 - 10^4: stepping it past 9999 overflows the 32-bit
// register, and the overflow is the decimal carry into the next group.
inline constexpr std::uint32_t kBias = 0u - kGroup;

// q's groups, least significant first (g2 unused with two groups). Named members rather than an
// array, so that the compiler keeps them in registers in the loop.
struct QGroups {
  std::uint32_t g0 = 0, g1 = 0, g2 = 0;
};

inline QGroups BiasedGroups(std::uint64_t value) {
  return {static_cast<std::uint32_t>(value % kGroup) + kBias,
          static_cast<std::uint32_t>(value / kGroup % kGroup) + kBias,
          static_cast<std::uint32_t>(value / kGroup / kGroup % kGroup) + kBias};
}

inline QGroups GroupsOf(std::uint64_t value) {
  return {static_cast<std::uint32_t>(value % kGroup),
          static_cast<std::uint32_t>(value / kGroup % kGroup),
          static_cast<std::uint32_t>(value / kGroup / kGroup)};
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

// Per bl, in RowIndexOf order: the signature of (r x bl) mod 10^4 less bl's (low 16 bits); bit 16
// clear when that low group carries as the product grows by 18a (two candidates on).
void BuildScalarRows(std::uint32_t residue, std::uint32_t* rows);

// Out of the loops, so that their registers stay free for the loops' values.
[[gnu::noinline, gnu::cold]] inline void Record(std::vector<std::uint64_t>& matches,
                                                std::uint64_t b) {
  matches.push_back(b);
}

// `Steps::Step<G>(entry, q, step)`: q += step, plus the carry out of the product's low group,
// which the entry holds (bit 16 clear).
template <int G, class Steps>
class ScalarWindowKernel final : public WindowKernel {
  static_assert(G == 2 || G == 3);

 public:
  ScalarWindowKernel() : rows_(kTableLength) {}

  void SetResidue(std::uint32_t residue) override { BuildScalarRows(residue, rows_.data()); }

  void StartFang(std::uint64_t a) override { step_ = GroupsOf(18 * a / kGroup); }

  void Scan(const Window& w, std::vector<std::uint64_t>& matches) override {
    const BiasedSignatures signatures(GroupSignatures().data());
    const auto sumOf = [&](std::uint32_t entry, const QGroups& q) {
      std::uint32_t sum = entry + signatures[q.g0] + signatures[q.g1];
      if constexpr (G == 3) sum += signatures[q.g2];
      return static_cast<Signature>(sum);
    };
    QGroups qA = BiasedGroups(w.a * w.firstB / kGroup - w.base);        // candidates k, k + 2, ...
    QGroups qB = BiasedGroups(w.a * (w.firstB + 9) / kGroup - w.base);  // k + 1, k + 3, ...
    const std::uint32_t* const entries = rows_.data() + w.row;
    const std::uint32_t* entry = entries;
    // Whole pairs only: a candidate past the window's end could hold a q beyond the window, whose
    // high group would wrap, so it is never looked up.
    for (const std::uint32_t* const pairsEnd = entries + (w.count & ~1u); entry != pairsEnd;
         entry += 2) {
      const std::uint32_t entryA = entry[0];
      const std::uint32_t entryB = entry[1];
      const Signature sumA = sumOf(entryA, qA);
      const Signature sumB = sumOf(entryB, qB);
      if (sumA == w.target) [[unlikely]]
        Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries));
      if (sumB == w.target) [[unlikely]]
        Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries + 1));
      Steps::template Step<G>(entryA, qA, step_);
      Steps::template Step<G>(entryB, qB, step_);
    }
    if (w.count % 2 != 0 && sumOf(*entry, qA) == w.target)
      Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries));
  }

 private:
  std::vector<std::uint32_t> rows_;
  QGroups step_;  // floor(18a / 10^4), unbiased
};

}  // namespace vampires::vampgen
