#include "vampgen/search/second_fang_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vampires::vampgen {
namespace {

struct Run {
  std::uint64_t a, start, count;
  bool operator==(const Run&) const = default;
};

std::vector<Run> RunsByDivision(std::uint64_t first, std::uint64_t last, std::uint64_t step,
                                std::uint64_t low, std::uint64_t high, std::uint64_t maxFang) {
  std::vector<Run> runs;
  for (std::uint64_t a = first; a <= last; a += step) {
    const BRange range = RangeOfSecondFang(a, low, high, maxFang);
    if (range.count > 0) runs.push_back({a, range.start, range.count});
  }
  return runs;
}

std::vector<Run> RunsWithoutDivision(std::uint64_t first, std::uint64_t last, std::uint64_t step,
                                     std::uint64_t low, std::uint64_t high,
                                     std::uint64_t maxFang) {
  std::vector<Run> runs;
  ForEachSecondFangRun(first, last, step, low, high, maxFang, [&](std::uint64_t a, BRange range) {
    runs.push_back({a, range.start, range.count});
  });
  return runs;
}

// Bands narrow and wide at the bottom, the middle and the top of each length, and bands whose
// bounds are products of the first fangs tried (a x b = low, a x b = high - 1, a x b = high),
// where an estimate a hair off would gain or lose a second fang.
TEST(SecondFangRuns, EqualTheRunsFoundByDivision) {
  for (int digits = 4; digits <= 18; digits += 2) {
    const FangBounds fangs = FangBoundsOf(digits);
    const std::uint64_t bottom = Pow10(digits - 1), top = Pow10(digits);
    const std::uint64_t span = std::min<std::uint64_t>(20000, fangs.max - fangs.min + 1);
    // a0 x b0 can be a vampire's: b0 is of a0's partner residue.
    std::uint64_t a0 = fangs.min + (fangs.max - fangs.min) / 3;
    while (kPartnerResidue[a0 % 9] < 0) ++a0;
    std::uint64_t b0 = fangs.max - (fangs.max - fangs.min) / 5;
    while (static_cast<int>(b0 % 9) != kPartnerResidue[a0 % 9]) ++b0;
    const std::uint64_t exact = a0 * b0;
    const std::uint64_t widths[] = {1, 2, 10, 1000, 1000000, 1000000000, top - bottom};
    struct Band {
      std::uint64_t low, high;
    };
    std::vector<Band> bands = {{exact, exact + 1}, {exact - 1, exact},     {exact, exact + 2},
                               {exact + 1, exact + a0}, {exact - a0, exact + 1},
                               {exact - 9 * a0, exact + 9 * a0}};
    for (const std::uint64_t width : widths) {
      for (const std::uint64_t at : {bottom, bottom * 3 + 7, top / 10 * 9, top - width}) {
        if (at >= bottom && at + width <= top && width <= top - bottom) {
          bands.push_back({at, at + width});
        }
      }
    }
    for (const Band band : bands) {
      for (const std::uint64_t step : {std::uint64_t{1}, std::uint64_t{10000}, std::uint64_t{7}}) {
        // First fangs from the smallest, from around a0 and up to the largest.
        for (const std::uint64_t first : {fangs.min, a0 - span / 2, fangs.max - span + 1}) {
          const std::uint64_t lastFang = std::min(fangs.max, first + (span - 1) * step);
          SCOPED_TRACE(std::to_string(digits) + " digits, [" + std::to_string(band.low) + ", " +
                       std::to_string(band.high) + "), a from " + std::to_string(first) +
                       " by " + std::to_string(step));
          ASSERT_EQ(RunsWithoutDivision(first, lastFang, step, band.low, band.high, fangs.max),
                    RunsByDivision(first, lastFang, step, band.low, band.high, fangs.max));
        }
      }
    }
  }
}

}  // namespace
}  // namespace vampires::vampgen
