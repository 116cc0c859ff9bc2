#pragma once
// The runs of second fangs (RangeOfSecondFang) of many first fangs at once, without an integer
// division a first fang. Two 64-bit divisions cost some 10 ns; where a band is narrow against its
// first fangs, most of them get no second fang at all, and that test alone made a narrow range
// cost as much as trying every pair. Here the bounds of b are estimated in floating point for a
// block of first fangs side by side (vector divisions), the first fangs whose estimate holds no b
// of their partner residue are passed over, and the others' bounds are made exact with a
// multiplication or two.
#include <algorithm>
#include <array>
#include <cstdint>

#include "vampgen/scan/fang_math.hpp"

namespace vampires::vampgen {

namespace second_fang_runs {

inline constexpr int kBlock = 64;  // first fangs estimated side by side

// The estimates of low / 9a and top / 9a are within some 2^-50 of themselves (the conversions,
// the reciprocal and the product each round once), so below 10^10 / 9 within 10^-6; the slack
// is far wider, so that no b is ever passed over, and lets a first fang without one through
// about once in 10^4 (the exact bounds then drop it).
inline constexpr double kSlack = 0x1p-16;

// One block's estimates: for first fang k, low / 9a and (high - 1) / 9a, and whether it may have
// a second fang of its partner residue (never 0 where it has one). The bounds a <= b <= maxFang
// are left to the exact ones.
struct BlockEstimates {
  alignas(32) std::array<double, kBlock> lowNinth, topNinth;
  alignas(32) std::array<std::int64_t, kBlock> mayHave;  // 1 or 0
};

// What a walk's blocks share. For the walk's k-th first fang (k < kBlock + 9), its partner
// residue p (or -1) and what its bounds less: m from low / 9a - p / 9 - slack to
// top / 9a - p / 9 + slack, or an empty span where it has no partner. A block starting at the
// walk's j-th block reads them from j mod 9 on (64 = 1 mod 9, and the residues repeat every 9
// first fangs, or every 3 or 1).
struct BlockShape {
  double low = 0, top = 0, step = 0;
  alignas(32) std::array<int, kBlock + 9> partner{};
  alignas(32) std::array<double, kBlock + 9> mFromLess{}, mToLess{};
};

// Fills `out` for the first fangs first + k step (k < count <= kBlock), the block starting
// `offset` (the block's index mod 9) into the shape's arrays.
void EstimateBlock(const BlockShape& shape, double first, int offset, int count,
                   BlockEstimates& out);

// The smallest b with a x b >= low, from an estimate within one of it (without branches: which
// way an estimate errs is a coin toss, and a mispredicted branch costs more than the test).
inline std::uint64_t ExactCeil(std::uint64_t a, std::uint64_t low, std::uint64_t estimate) {
  std::uint64_t b = estimate;
  b -= b > 0 && a * (b - 1) >= low;
  b += a * b < low;
  return b;
}

// The largest b with a x b <= top, likewise.
inline std::uint64_t ExactFloor(std::uint64_t a, std::uint64_t top, std::uint64_t estimate) {
  std::uint64_t b = estimate;
  b -= a * b > top;
  b += a * (b + 1) <= top;
  return b;
}

}  // namespace second_fang_runs

// Calls visit(a, range) for each first fang a = first, first + step, ... up to last whose second
// fangs in [low, high) (RangeOfSecondFang, fangs up to maxFang) are not none, in order; range is
// exactly RangeOfSecondFang's. Products below 10^18, as in a search of up to 18 digits.
template <class Visit>
inline void ForEachSecondFangRun(std::uint64_t first, std::uint64_t last, std::uint64_t step,
                                 std::uint64_t low, std::uint64_t high, std::uint64_t maxFang,
                                 Visit&& visit) {
  using namespace second_fang_runs;
  if (first > last || high <= low || step == 0) return;
  BlockShape shape;
  shape.low = static_cast<double>(static_cast<std::int64_t>(low));
  shape.top = static_cast<double>(static_cast<std::int64_t>(high - 1));
  shape.step = static_cast<double>(static_cast<std::int64_t>(step));
  for (std::uint64_t k = 0, residue = first % 9; k < shape.partner.size(); ++k) {
    const int partner = kPartnerResidue[residue];
    shape.partner[k] = partner;
    shape.mFromLess[k] = partner < 0 ? -1e30 : partner / 9.0 + kSlack;
    shape.mToLess[k] = partner < 0 ? 1e30 : partner / 9.0 - kSlack;
    residue = (residue + step % 9) % 9;
  }
  const std::uint64_t walk = (last - first) / step + 1;  // first fangs
  BlockEstimates estimates;
  for (std::uint64_t block = 0; block * kBlock < walk; ++block) {
    const std::uint64_t blockFirst = first + block * kBlock * step;
    const int count = static_cast<int>(std::min<std::uint64_t>(kBlock, walk - block * kBlock));
    EstimateBlock(shape, static_cast<double>(static_cast<std::int64_t>(blockFirst)),
                  static_cast<int>(block % 9), count, estimates);
    for (int k = 0; k < count; ++k) {
      if (estimates.mayHave[k] == 0) continue;
      const std::uint64_t a = blockFirst + static_cast<std::uint64_t>(k) * step;
      const BRange run = PartnerRun(
          std::max(a, ExactCeil(a, low, static_cast<std::uint64_t>(9 * estimates.lowNinth[k]))),
          std::min(maxFang,
                   ExactFloor(a, high - 1, static_cast<std::uint64_t>(9 * estimates.topNinth[k]))),
          shape.partner[block % 9 + k]);
      if (run.count > 0) visit(a, run);
    }
  }
}

}  // namespace vampires::vampgen
