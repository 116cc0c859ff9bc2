#pragma once
// What the two kernels that step one candidate at a time (carry and portable) share: their table
// and their loop over a window. Each gives its own step of q (StepCarry, StepPortably).
//
// The loop keeps q = floor(a x b / 10^4), less U x 10^8, as two four-digit groups and steps them
// by floor(18a / 10^4) two candidates on, the carry out of the product's low group coming from
// the table. Two candidates go side by side, since the carry from one step to the next is a chain
// of dependent instructions.
#include <cstdint>
#include <vector>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// The loop holds each group biased by 2^32 - 10^4: stepping it past 9999 overflows the 32-bit
// register, and the overflow is the decimal carry into the next group.
inline constexpr std::uint32_t kBias = 0u - kGroup;

struct TwoGroups {
  std::uint32_t low = 0, high = 0;
};

inline TwoGroups BiasedGroups(std::uint64_t value) {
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

// Per bl, in RowIndexOf order: the signature of (r x bl) mod 10^4 less bl's (low 16 bits); bit 16
// clear when that low group carries as the product grows by 18a (two candidates on).
void BuildScalarRows(std::uint32_t residue, std::uint32_t* rows);

// Out of the loops, so that their registers stay free for the loops' values.
[[gnu::noinline, gnu::cold]] inline void Record(std::vector<std::uint64_t>& matches,
                                                std::uint64_t b) {
  matches.push_back(b);
}

// `Step(entry, low, high, step)`: q += step, plus the carry out of the product's low group, which
// the entry holds (bit 16 clear).
template <void (*Step)(std::uint32_t, std::uint32_t&, std::uint32_t&, TwoGroups)>
class ScalarWindowKernel final : public WindowKernel {
 public:
  ScalarWindowKernel() : rows_(kTableLength) {}

  void SetResidue(std::uint32_t residue) override { BuildScalarRows(residue, rows_.data()); }

  void StartFang(std::uint64_t a) override {
    const std::uint64_t stepOfTwo = 18 * a / kGroup;  // below 1.8 x 10^5 for eight-digit a
    step_ = {static_cast<std::uint32_t>(stepOfTwo % kGroup),
             static_cast<std::uint32_t>(stepOfTwo / kGroup)};
  }

  void Scan(const Window& w, std::vector<std::uint64_t>& matches) override {
    const TwoGroups first = BiasedGroups(w.a * w.firstB / kGroup - w.base);
    const TwoGroups second = BiasedGroups(w.a * (w.firstB + 9) / kGroup - w.base);
    const BiasedSignatures signatures(GroupSignatures().data());
    std::uint32_t lowA = first.low, highA = first.high;    // candidates k, k + 2, ...
    std::uint32_t lowB = second.low, highB = second.high;  // k + 1, k + 3, ...
    const std::uint32_t* const entries = rows_.data() + w.row;
    const std::uint32_t* entry = entries;
    // Whole pairs only: a candidate past the window's end could hold a q beyond the window, whose
    // high group would wrap, so it is never looked up.
    for (const std::uint32_t* const pairsEnd = entries + (w.count & ~1u); entry != pairsEnd;
         entry += 2) {
      const std::uint32_t entryA = entry[0];
      const std::uint32_t entryB = entry[1];
      const auto sumA = static_cast<Signature>(entryA + signatures[lowA] + signatures[highA]);
      const auto sumB = static_cast<Signature>(entryB + signatures[lowB] + signatures[highB]);
      if (sumA == w.target) [[unlikely]]
        Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries));
      if (sumB == w.target) [[unlikely]]
        Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries + 1));
      Step(entryA, lowA, highA, step_);
      Step(entryB, lowB, highB, step_);
    }
    if (w.count % 2 != 0) {
      const auto sumA = static_cast<Signature>(*entry + signatures[lowA] + signatures[highA]);
      if (sumA == w.target)
        Record(matches, w.firstB + 9 * static_cast<std::uint64_t>(entry - entries));
    }
  }

 private:
  std::vector<std::uint32_t> rows_;
  TwoGroups step_;  // floor(18a / 10^4) in two groups
};

}  // namespace vampires::vampgen
