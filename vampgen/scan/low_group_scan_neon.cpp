// LowGroupScan's kernel for AArch64: 16 candidates at a time.
//
// The avx2 kernel's loop in a NEON register of 16 bytes: q less the window's base, x, a decimal
// digit a byte (seven digits and a top byte, at 18 digits floor(x / 10^7) less a base that moves
// every ten vectors or more), each byte's signature bytes looked up by a table look-up of sixteen
// entries (tbl), and x stepped from one vector to the next by the one addition of
// low_group_scan_digits.hpp. NEON is part of every AArch64 processor, so the kernel is in every
// AArch64 build (cpu_target.hpp).
//
// Its speed on paper, from the loop GCC 12 makes (-O3): a vector of 16 candidates is 85
// instructions at 16 digits (78 of them NEON: 16 look-ups, 7 steps of a digit with its carry at 5
// each, the sums, the compare) and 88 at 18 (79 NEON), with 7 more where the top byte's base
// moves, every ten vectors or more: 5.3 and 5.5 a candidate. A core that issues two NEON
// instructions a cycle (Cortex-A76, the Raspberry Pi 5's, at 2.4 GHz) takes about 2.5 cycles a
// candidate at either length: 1.0 G candidates a second; one that issues four (Apple M1 at 3.2
// GHz, Neoverse V1) about 2.5 G. The portable kernel's loop there is 35 scalar instructions a pair
// of candidates: about 6 cycles a candidate on the Cortex-A76's three integer pipes, 0.4 G a
// second, so the neon kernel is about 2.5 times as fast.

#include "vampgen/scan/low_group_scan_neon.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/low_group_scan_digits.hpp"

#ifdef VAMPGEN_NEON_KERNEL
#include <arm_neon.h>
#endif

namespace vampires::vampgen {

#ifdef VAMPGEN_NEON_KERNEL

namespace {

inline constexpr int kLanes = 16;
inline constexpr std::uint64_t kVectorStep = 9 * kLanes;  // b's growth from a vector to the next

using Lanes = std::array<std::uint8_t, kLanes>;

struct WeightTables {
  uint8x16_t low, high;
};
inline WeightTables LoadWeightTables() {
  static constexpr DigitWeightBytes kBytes = WeightBytes();
  return {vld1q_u8(kBytes.low.data()), vld1q_u8(kBytes.high.data())};
}

// x += y in N digits, with the carries (each a lane's 0 or 0xff); the top digit takes what is
// left over.
template <int N>
inline void AddDigits(uint8x16_t (&x)[N], const uint8x16_t (&y)[N]) {
  const uint8x16_t nine = vdupq_n_u8(9), ten = vdupq_n_u8(10);
  uint8x16_t carry = vdupq_n_u8(0);
#pragma GCC unroll 12
  for (int k = 0; k < N; ++k) {
    uint8x16_t sum = vsubq_u8(vaddq_u8(x[k], y[k]), carry);
    if (k < N - 1) {
      carry = vcgtq_u8(sum, nine);
      sum = vsubq_u8(sum, vandq_u8(carry, ten));
    }
    x[k] = sum;
  }
}

// Lane j's j x step (below 10^N): the lanes with bit b of j set take 2^b x step.
template <int N>
inline void LaneMultiples(std::uint64_t step, uint8x16_t (&x)[N]) {
  static const std::array<Lanes, 4> lanesWithBit = [] {
    std::array<Lanes, 4> masks{};
    for (std::size_t bit = 0; bit < 4; ++bit) {
      for (std::size_t lane = 0; lane < kLanes; ++lane)
        masks[bit][lane] = (lane >> bit & 1) != 0 ? 0xff : 0;
    }
    return masks;
  }();
  for (int k = 0; k < N; ++k) x[k] = vdupq_n_u8(0);
  for (std::size_t bit = 0; bit < 4; ++bit) {
    const std::array<std::uint8_t, N> digits = DigitsOf<N>(step << bit);
    const uint8x16_t lanes = vld1q_u8(lanesWithBit[bit].data());
    uint8x16_t y[N];
    for (int k = 0; k < N; ++k)
      y[k] = vandq_u8(vdupq_n_u8(digits[static_cast<std::size_t>(k)]), lanes);
    AddDigits<N>(x, y);
  }
}

// A residue's table, in RowIndexOf order (as the avx2 kernel's, for a step of 16 candidates).
struct DigitTable {
  // The signature bytes of (r x bl) mod 10^4 less bl's.
  std::array<std::uint8_t, kTableLength> low{}, high{};
  // 0xff where (r x bl) mod 10^4 carries as the product grows by 9 x 16 x r (a vector on), else 0.
  std::array<std::uint8_t, kTableLength> carries{};
  // floor(r x bl / 10^4), a digit each, least significant first.
  std::array<std::array<std::uint8_t, kTableLength>, 4> high4{};
};

inline uint8x16_t LookUp(uint8x16_t table, uint8x16_t digit) { return vqtbl1q_u8(table, digit); }

void BuildDigitTable(std::uint32_t residue, DigitTable& table) {
  const WeightTables weights = LoadWeightTables();
  const RowSignatureBytes& bl = RowSignatureBytesOf();
  const uint8x16_t nine = vdupq_n_u8(9);
  // r x bl stays below 10^8 (and a vector past a row's end below 1.02 x 10^8): eight digits.
  uint8x16_t offsets[8];
  LaneMultiples<8>(9 * std::uint64_t{residue}, offsets);
  const std::array<std::uint8_t, 8> passDigits = DigitsOf<8>(kVectorStep * residue);
  uint8x16_t pass[8];
  for (std::size_t k = 0; k < 8; ++k) pass[k] = vdupq_n_u8(passDigits[k]);
  // Row by row; a row's last vector runs into the next row, which then overwrites it (the last
  // into the padding).
  for (std::uint32_t m = 0; m < 9; ++m) {
    uint8x16_t product[8];  // r x bl, lane j at bl = m + 9 (i + j)
    const std::array<std::uint8_t, 8> first = DigitsOf<8>(std::uint64_t{residue} * m);
    for (std::size_t k = 0; k < 8; ++k) product[k] = vdupq_n_u8(first[k]);
    AddDigits<8>(product, offsets);
    for (std::uint32_t b = m, at = m * kRowLength; b < kGroup; b += kVectorStep, at += kLanes) {
      uint8x16_t low =
          vsubq_u8(vaddq_u8(LookUp(weights.low, product[0]), LookUp(weights.low, product[1])),
                   vld1q_u8(bl.low.data() + at));
      uint8x16_t high =
          vsubq_u8(vaddq_u8(LookUp(weights.high, product[0]), LookUp(weights.high, product[1])),
                   vld1q_u8(bl.high.data() + at));
      low =
          vaddq_u8(low, vaddq_u8(LookUp(weights.low, product[2]), LookUp(weights.low, product[3])));
      high = vaddq_u8(high,
                      vaddq_u8(LookUp(weights.high, product[2]), LookUp(weights.high, product[3])));
      vst1q_u8(table.low.data() + at, low);
      vst1q_u8(table.high.data() + at, high);
      // The carry out of the low group's four digits plus the growth's, (9 x 16 x r) mod 10^4.
      uint8x16_t carry = vdupq_n_u8(0);
      for (std::size_t k = 0; k < 4; ++k)
        carry = vcgtq_u8(vsubq_u8(vaddq_u8(product[k], pass[k]), carry), nine);
      vst1q_u8(table.carries.data() + at, carry);
      for (std::size_t k = 0; k < 4; ++k) vst1q_u8(table.high4[k].data() + at, product[4 + k]);
      AddDigits<8>(product, pass);
    }
  }
}

// What depends on a alone: lane j's 9j x ah, and C, a lane's growth from a vector to the next
// less the table's carry, as the lanes' digits (below 14.4 x 10^6 at 18 digits); made for the
// first fang whose windows reach the vector loop (a first fang of a narrow band may have a few
// candidates, none of them in a vector).
struct FangSteps {
  uint8x16_t offsets[kLaneDigits];
  std::array<std::uint8_t, kLaneDigits> growth{};
  std::uint32_t vectorsBetweenMoves = 0;  // at 18 digits
  std::uint64_t a = 0;                    // the first fang they are for, 0 before any
};

void StepsOf(std::uint64_t a, FangSteps& steps) {
  constexpr int P = kLaneDigits;
  const std::uint64_t ah = a / kGroup, r = a % kGroup;
  if (OffsetsCarryOn(steps.a, a)) {
    static constexpr std::array<Lanes, 3> nines = LaneNines<kLanes>();
    uint8x16_t nine[P];
    for (int k = 0; k < P; ++k)
      nine[k] = k < 3 ? vld1q_u8(nines[static_cast<std::size_t>(k)].data()) : vdupq_n_u8(0);
    for (std::uint64_t step = steps.a; step < a; step += kGroup) AddDigits<P>(steps.offsets, nine);
  } else {
    LaneMultiples<P>(9 * ah, steps.offsets);
  }
  steps.growth = DigitsOf<P>(kVectorStep * ah + kVectorStep * r / kGroup);
  steps.vectorsBetweenMoves = VectorsBetweenMoves(a, kLanes);
  steps.a = a;
}

// The window's candidates from `vectors.direct` on, with q's G groups: the avx2 kernel's loop.
template <int G>
void ScanDigits(const Window& w, const VectorStart& vectors, const DigitTable& table,
                const FangSteps& steps, std::vector<std::uint64_t>& matches) {
  static_assert(G == 2 || G == 3);
  constexpr bool kMovingTop = G == 3;
  constexpr int P = kLaneDigits;
  const WeightTables weights = LoadWeightTables();
  const uint8x16_t nine = vdupq_n_u8(9), ten = vdupq_n_u8(10);
  const uint8x16_t targetLow = vdupq_n_u8(static_cast<std::uint8_t>(w.target & 0xff));
  const uint8x16_t targetHigh = vdupq_n_u8(static_cast<std::uint8_t>(w.target >> 8));
  std::uint32_t place = w.row + vectors.direct;
  const std::uint32_t count = w.count - vectors.direct;
  const std::uint64_t firstB = w.firstB + 9 * std::uint64_t{vectors.direct};

  // The first vector's x: the linear term, the lanes' offsets, the table's part; at 18 digits the
  // top byte's base is the linear term's floor(x / 10^7).
  uint8x16_t q[P];
  uint8x16_t growth[P];
  const FiveDigitSignatureBytes* fiveDigits = nullptr;  // looked up at 18 digits only
  std::uint64_t topBase = kMovingTop ? vectors.linear / kTopUnit : 0;
  WeightTables top = weights;
  std::uint32_t untilMove = steps.vectorsBetweenMoves;
  if constexpr (kMovingTop) {
    fiveDigits = &FiveDigitSignatureBytesOf();
    top = {vld1q_u8(fiveDigits->low.data() + topBase), vld1q_u8(fiveDigits->high.data() + topBase)};
  }
  {
    const std::array<std::uint8_t, P> linear = DigitsOf<P>(vectors.linear - topBase * kTopUnit);
    uint8x16_t offsets[P];
    uint8x16_t part[P];
#pragma GCC unroll 8
    for (int k = 0; k < P; ++k) {
      const auto at = static_cast<std::size_t>(k);
      q[k] = vdupq_n_u8(linear[at]);
      offsets[k] = steps.offsets[k];
      growth[k] = vdupq_n_u8(steps.growth[at]);
      part[k] = k < 4 ? vld1q_u8(table.high4[at].data() + place) : vdupq_n_u8(0);
    }
    AddDigits<P>(q, offsets);
    AddDigits<P>(q, part);
  }

  for (std::uint32_t k = 0;; k += kLanes, place += kLanes) {
    if constexpr (kMovingTop) {
      if (untilMove == 0) {
        const std::uint8_t lane0 = vgetq_lane_u8(q[P - 1], 0);
        topBase += lane0;
        q[P - 1] = vsubq_u8(q[P - 1], vdupq_n_u8(lane0));
        top = {vld1q_u8(fiveDigits->low.data() + topBase),
               vld1q_u8(fiveDigits->high.data() + topBase)};
        untilMove = steps.vectorsBetweenMoves;
      }
      --untilMove;
    }
    // Each digit's signature bytes, and its step a vector on (x + C, plus the table's carry).
    uint8x16_t sumLow[2] = {vld1q_u8(table.low.data() + place), vdupq_n_u8(0)};
    uint8x16_t sumHigh[2] = {vld1q_u8(table.high.data() + place), vdupq_n_u8(0)};
    uint8x16_t carry = vld1q_u8(table.carries.data() + place);
#pragma GCC unroll 8
    for (int digit = 0; digit < P; ++digit) {
      const uint8x16_t x = q[digit];
      const WeightTables& lookUp = digit == P - 1 ? top : weights;
      sumLow[digit % 2] = vaddq_u8(sumLow[digit % 2], LookUp(lookUp.low, x));
      sumHigh[digit % 2] = vaddq_u8(sumHigh[digit % 2], LookUp(lookUp.high, x));
      uint8x16_t sum = vsubq_u8(vaddq_u8(x, growth[digit]), carry);
      if (digit < P - 1) {
        carry = vcgtq_u8(sum, nine);
        sum = vsubq_u8(sum, vandq_u8(carry, ten));
      }
      q[digit] = sum;
    }
    const uint8x16_t same = vandq_u8(vceqq_u8(vaddq_u8(sumLow[0], sumLow[1]), targetLow),
                                     vceqq_u8(vaddq_u8(sumHigh[0], sumHigh[1]), targetHigh));
    if (vmaxvq_u8(same) != 0) [[unlikely]] {
      Lanes lanes;
      vst1q_u8(lanes.data(), same);
      // Lanes past the window's end read past its entries (the rows are padded) and are dropped.
      const std::uint32_t in = std::min<std::uint32_t>(kLanes, count - k);
      for (std::uint32_t lane = 0; lane < in; ++lane) {
        if (lanes[lane] != 0) matches.push_back(firstB + 9 * (std::uint64_t{k} + lane));
      }
    }
    if (count - k <= kLanes) break;
  }
}

template <int G>
class NeonWindowKernel final : public WindowKernel {
 public:
  SignatureSums Sums() const override { return kDigitSums; }

  void SetResidue(std::uint32_t residue) override { BuildDigitTable(residue, *table_); }

  void StartFang(std::uint64_t) override {}

  void Scan(const Window& w, std::vector<std::uint64_t>& matches) override {
    const VectorStart vectors = VectorStartOf(w);
    if (vectors.direct > 0) MatchDirectly(w, vectors.direct, matches);
    if (vectors.direct == w.count) return;
    if (steps_.a != w.a) StepsOf(w.a, steps_);
    ScanDigits<G>(w, vectors, *table_, steps_, matches);
  }

 private:
  std::unique_ptr<DigitTable> table_ = std::make_unique<DigitTable>();
  FangSteps steps_;
};

}  // namespace

std::unique_ptr<WindowKernel> MakeNeonWindowKernel(int groups) {
  if (groups == 3) return std::make_unique<NeonWindowKernel<3>>();
  return std::make_unique<NeonWindowKernel<2>>();
}

#else

std::unique_ptr<WindowKernel> MakeNeonWindowKernel(int) {
  throw std::logic_error("the neon kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
