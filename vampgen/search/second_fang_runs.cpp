#include "vampgen/search/second_fang_runs.hpp"

namespace vampires::vampgen::second_fang_runs {
namespace {

// x's floor for |x| < 2^51, and x itself past 2^53, in the default rounding: adding 2^52 rounds
// x to a whole number, which is then one too high at most. Plain arithmetic, so that the loop
// below vectorises.
inline double FloorOf(double x) {
  const double nearest = (x + 0x1p52) - 0x1p52;
  return nearest - static_cast<double>(nearest > x);
}

}  // namespace

// AVX2 takes four first fangs at once where the machine has it, SSE2 two.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
[[gnu::target_clones("avx2", "default")]]
#endif
void EstimateBlock(const BlockShape& shape, double first, int offset, int count,
                   BlockEstimates& out) {
  // Held here, not read through `shape` in the loop: the stores to `out` might alias it, and the
  // reloads would keep the loop from vectorising.
  const double step = shape.step, lowNinth = shape.low / 9, topNinth = shape.top / 9;
  const double* __restrict mFromLess = shape.mFromLess.data() + offset;
  const double* __restrict mToLess = shape.mToLess.data() + offset;
  double* __restrict lows = out.lowNinth.data();
  double* __restrict tops = out.topNinth.data();
  std::int64_t* __restrict mayHave = out.mayHave.data();
  for (int k = 0; k < count; ++k) {
    const double inverse = 1.0 / (first + k * step);
    const double low = lowNinth * inverse, top = topNinth * inverse;
    lows[k] = low;
    tops[k] = top;
    // b = p + 9m: is there a whole m in [low / 9a - p / 9, top / 9a - p / 9], with the slack?
    const double mFrom = low - mFromLess[k], mTo = top - mToLess[k];
    mayHave[k] = FloorOf(mTo) >= mFrom;
  }
}

}  // namespace vampires::vampgen::second_fang_runs
