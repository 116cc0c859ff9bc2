#include "vampgen/search/search_plan.hpp"

#include "vampgen/scan/fang_math.hpp"
#include "vampgen/search/divisor_pairs.hpp"
#include "vampgen/search/second_fang_runs.hpp"

namespace vampires::vampgen {
namespace {

// One band up to ten digits, then 8 x 10^(digits - 12) bands (of 1.125 x 10^11 products each); at
// 18 digits 8 x 10^5, ten times wider, as the first fangs are ten times larger.
std::uint64_t GridCount(int digits) {
  if (digits <= 10) return 1;
  return digits <= 16 ? 8 * Pow10(digits - 12) : 8 * Pow10(digits - 13);
}

int DigitCount(std::uint64_t value) {
  int digits = 0;
  for (; value > 0; value /= 10) ++digits;
  return digits;
}

// About the candidate pairs with products in [low, x): every b >= a counted (not only a's residue
// class), over a fixed sample of first fangs, each standing for `stride` of them. The sample does
// not depend on x, so the sum never falls as x grows.
class SampledWork {
 public:
  SampledWork(int digits, ProductRange range) : fangs_(FangBoundsOf(digits)), low_(range.low) {
    const ARange as = FirstFangsOf(fangs_, range.low, range.high);
    first_ = as.first;
    last_ = as.last;
    constexpr std::uint64_t kSamples = 1 << 15;
    stride_ = first_ > last_ ? 1 : std::max<std::uint64_t>(1, (last_ - first_ + 1) / kSamples);
  }

  __extension__ unsigned __int128 Below(std::uint64_t x) const {
    __extension__ unsigned __int128 sum = 0;
    if (x <= low_) return 0;
    for (std::uint64_t a = first_; a <= last_; a += stride_) {
      const std::uint64_t from = std::max(a, CeilDiv(low_, a));
      const std::uint64_t to = std::min(fangs_.max, (x - 1) / a);
      if (from <= to) sum += __extension__ static_cast<unsigned __int128>(to - from + 1) * stride_;
    }
    return sum;
  }

 private:
  FangBounds fangs_;
  std::uint64_t low_;
  std::uint64_t first_ = 0, last_ = 0, stride_ = 1;
};

}  // namespace

ProductRange WholeDigitRange(int digits) { return {Pow10(digits - 1), Pow10(digits)}; }

std::optional<int> DigitsOfRange(ProductRange range) {
  if (range.low == 0 || range.high <= range.low) return std::nullopt;
  const int digits = DigitCount(range.low);
  if (digits % 2 != 0 || digits < kMinDigits || digits > kMaxDigits) return std::nullopt;
  if (range.high > Pow10(digits)) return std::nullopt;
  return digits;
}

SearchPlan::SearchPlan(int digits, ProductRange range) : digits_(digits), range_(range) {
  const ProductRange whole = WholeDigitRange(digits);
  gridCount_ = GridCount(digits);
  gridWidth_ = (whole.high - whole.low) / gridCount_;
  if (range.high <= range.low) return;
  firstGrid_ = (range.low - whole.low) / gridWidth_;
  const std::uint64_t lastGrid =
      std::min(gridCount_ - 1, (range.high - 1 - whole.low) / gridWidth_);
  bandCount_ = lastGrid - firstGrid_ + 1;
}

ProductRange SearchPlan::BandAt(std::uint64_t index) const {
  const std::uint64_t base = WholeDigitRange(digits_).low;
  const std::uint64_t grid = firstGrid_ + index;
  const std::uint64_t gridLow = base + grid * gridWidth_;
  const std::uint64_t gridHigh =
      grid + 1 == gridCount_ ? WholeDigitRange(digits_).high : gridLow + gridWidth_;
  return {std::max(gridLow, range_.low), std::min(gridHigh, range_.high)};
}

std::uint64_t SearchPlan::StretchAt(std::uint64_t index) const {
  // A first fang a near the square root of the product gets about width / 9a candidates.
  constexpr std::uint64_t kRun = 4000;
  constexpr std::uint64_t kMostBands = 64;
  const ProductRange band = BandAt(index);
  const std::uint64_t largestFirst = ISqrt(band.high - 1);
  const std::uint64_t bands = CeilDiv(9 * kRun * largestFirst, gridWidth_);
  return std::clamp<std::uint64_t>(bands, 1, std::min(kMostBands, bandCount_ - index));
}

std::optional<std::uint64_t> SearchPlan::BandStartingAt(std::uint64_t product) const {
  if (product == range_.high) return bandCount_;
  for (std::uint64_t lo = 0, hi = bandCount_; lo < hi;) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    const std::uint64_t low = BandAt(mid).low;
    if (low == product) return mid;
    if (low < product) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return std::nullopt;
}

std::uint64_t CandidatePairs(int digits, ProductRange range) {
  if (range.high <= range.low) return 0;
  const FangBounds fangs = FangBoundsOf(digits);
  if (FactoringPays(fangs, range.low, range.high)) {
    std::uint64_t total = 0;
    for (std::uint64_t p = range.low; p < range.high; ++p)
      total += CandidateDivisorPairs(p, fangs).size();
    return total;
  }
  const ARange as = FirstFangsOf(fangs, range.low, range.high);
  std::uint64_t total = 0;
  ForEachSecondFangRun(as.first, as.last, 1, range.low, range.high, fangs.max,
                       [&](std::uint64_t, BRange run) { total += run.count; });
  return total;
}

ProductRange ShardOf(int digits, ProductRange range, std::uint64_t index, std::uint64_t count) {
  const SampledWork work(digits, range);
  __extension__ const unsigned __int128 total = work.Below(range.high);
  // The smallest product x with at least k/count of the work below it.
  auto cut = [&](std::uint64_t k) {
    if (k == 0) return range.low;
    if (k >= count) return range.high;
    __extension__ const unsigned __int128 target = total * k / count;
    std::uint64_t lo = range.low, hi = range.high;
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (work.Below(mid) >= target) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };
  return {cut(index), cut(index + 1)};
}

}  // namespace vampires::vampgen
