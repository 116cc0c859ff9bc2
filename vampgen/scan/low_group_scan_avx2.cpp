// LowGroupScan's kernel for x86-64 processors with AVX2: 32 candidates at a time.
//
// The lanes hold q less the window's base, x, a decimal digit a byte, so that a byte shuffle looks
// up a digit's signature bytes in a table of sixteen (the signatures are two independent 8-bit
// sums, SignatureSums::TwoBytes), and step it from one vector to the next by the one addition of
// low_group_scan_digits.hpp. An AVX2 register of 32 bytes takes 32 candidates side by side.
//
// Eight bytes a lane at every length: seven digits and a top byte that takes what is left over.
// Up to 16 digits x < 10^8, and the top byte is its eighth digit. At 18 digits x has twelve, and
// the top byte is floor(x / 10^7) less a base, the five digits' signature bytes looked up among the
// sixteen values from the base on: every few vectors (more than four) the base moves up to lane
// 0's, before any lane's byte reaches 16. A candidate at 18 digits costs what it does at 16.
//
// Compiled for AVX2 function by function (the target attribute), as the AVX-512 kernels are; the
// kernel is made only where KernelRuns(ScanKernel::Avx2).
#include "vampgen/scan/low_group_scan_avx2.hpp"

#include <array>
#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/low_group_scan_digits.hpp"

#ifdef VAMPGEN_X86_KERNELS
#include <immintrin.h>
#endif

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS

namespace {

inline constexpr int kLanes = 32;
inline constexpr std::uint64_t kVectorStep = 9 * kLanes;  // b's growth from a vector to the next

using Lanes = std::array<std::uint8_t, kLanes>;

#define VAMPGEN_AVX2 [[gnu::target("avx2")]]

VAMPGEN_AVX2 inline __m256i Splat(std::uint8_t byte) {
  return _mm256_set1_epi8(static_cast<char>(byte));
}
VAMPGEN_AVX2 inline __m256i Load(const std::uint8_t* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}
VAMPGEN_AVX2 inline void Store(std::uint8_t* to, __m256i x) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), x);
}

// The digits' signature bytes, in both halves of a register (a shuffle looks up within its half).
struct WeightTables {
  __m256i low, high;
};
VAMPGEN_AVX2 inline WeightTables LoadWeightTables() {
  static constexpr DigitWeightBytes kBytes = WeightBytes();
  return {_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBytes.low.data()))),
          _mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBytes.high.data())))};
}

// x += y in N digits, with the carries (each a lane's 0 or -1); the top digit takes what is left
// over.
template <int N>
VAMPGEN_AVX2 inline void AddDigits(__m256i (&x)[N], const __m256i (&y)[N]) {
  const __m256i nine = Splat(9), ten = Splat(10);
  __m256i carry = _mm256_setzero_si256();
#pragma GCC unroll 12
  for (int k = 0; k < N; ++k) {
    __m256i sum = _mm256_sub_epi8(_mm256_add_epi8(x[k], y[k]), carry);
    if (k < N - 1) {
      carry = _mm256_cmpgt_epi8(sum, nine);
      sum = _mm256_sub_epi8(sum, _mm256_and_si256(carry, ten));
    }
    x[k] = sum;
  }
}

// Lane j's j x step (below 10^N): the lanes with bit b of j set take 2^b x step.
template <int N>
VAMPGEN_AVX2 inline void LaneMultiples(std::uint64_t step, __m256i (&x)[N]) {
  static const std::array<Lanes, 5> lanesWithBit = [] {
    std::array<Lanes, 5> masks{};
    for (std::size_t bit = 0; bit < 5; ++bit) {
      for (std::size_t lane = 0; lane < kLanes; ++lane)
        masks[bit][lane] = (lane >> bit & 1) != 0 ? 0xff : 0;
    }
    return masks;
  }();
  for (int k = 0; k < N; ++k) x[k] = _mm256_setzero_si256();
  for (std::size_t bit = 0; bit < 5; ++bit) {
    const std::array<std::uint8_t, N> digits = DigitsOf<N>(step << bit);
    const __m256i lanes = Load(lanesWithBit[bit].data());
    __m256i y[N];
    for (int k = 0; k < N; ++k)
      y[k] = _mm256_and_si256(Splat(digits[static_cast<std::size_t>(k)]), lanes);
    AddDigits<N>(x, y);
  }
}

// A residue's table, in RowIndexOf order.
struct DigitTable {
  // The signature bytes of (r x bl) mod 10^4 less bl's.
  std::array<std::uint8_t, kTableLength> low{}, high{};
  // 0xff where (r x bl) mod 10^4 carries as the product grows by 9 x 32 x r (a vector on), else 0.
  std::array<std::uint8_t, kTableLength> carries{};
  // floor(r x bl / 10^4), a digit each, least significant first.
  std::array<std::array<std::uint8_t, kTableLength>, 4> high4{};
};

VAMPGEN_AVX2 void BuildDigitTable(std::uint32_t residue, DigitTable& table) {
  const WeightTables weights = LoadWeightTables();
  const RowSignatureBytes& bl = RowSignatureBytesOf();
  const __m256i nine = Splat(9);
  // r x bl stays below 10^8 (and a vector past a row's end below 1.03 x 10^8): eight digits.
  __m256i offsets[8];
  LaneMultiples<8>(9 * std::uint64_t{residue}, offsets);
  const std::array<std::uint8_t, 8> passDigits = DigitsOf<8>(kVectorStep * residue);
  __m256i pass[8];
  for (std::size_t k = 0; k < 8; ++k) pass[k] = Splat(passDigits[k]);
  // The low group's growth a vector on, (9 x 32 x r) mod 10^4.
  __m256i growth[4];
  for (std::size_t k = 0; k < 4; ++k) growth[k] = pass[k];
  // Row by row; a row's last vector runs into the next row, which then overwrites it (the last
  // into the padding).
  for (std::uint32_t m = 0; m < 9; ++m) {
    __m256i product[8];  // r x bl, lane j at bl = m + 9 (i + j)
    const std::array<std::uint8_t, 8> first = DigitsOf<8>(std::uint64_t{residue} * m);
    for (std::size_t k = 0; k < 8; ++k) product[k] = Splat(first[k]);
    AddDigits<8>(product, offsets);
    for (std::uint32_t b = m, at = m * kRowLength; b < kGroup; b += kVectorStep, at += kLanes) {
      __m256i low = _mm256_sub_epi8(_mm256_add_epi8(_mm256_shuffle_epi8(weights.low, product[0]),
                                                    _mm256_shuffle_epi8(weights.low, product[1])),
                                    Load(bl.low.data() + at));
      __m256i high = _mm256_sub_epi8(_mm256_add_epi8(_mm256_shuffle_epi8(weights.high, product[0]),
                                                     _mm256_shuffle_epi8(weights.high, product[1])),
                                     Load(bl.high.data() + at));
      low = _mm256_add_epi8(low, _mm256_add_epi8(_mm256_shuffle_epi8(weights.low, product[2]),
                                                 _mm256_shuffle_epi8(weights.low, product[3])));
      high = _mm256_add_epi8(high, _mm256_add_epi8(_mm256_shuffle_epi8(weights.high, product[2]),
                                                   _mm256_shuffle_epi8(weights.high, product[3])));
      Store(table.low.data() + at, low);
      Store(table.high.data() + at, high);
      // The carry out of the low group's four digits plus the growth's.
      __m256i carry = _mm256_setzero_si256();
      for (std::size_t k = 0; k < 4; ++k) {
        carry =
            _mm256_cmpgt_epi8(_mm256_sub_epi8(_mm256_add_epi8(product[k], growth[k]), carry), nine);
      }
      Store(table.carries.data() + at, carry);
      for (std::size_t k = 0; k < 4; ++k) Store(table.high4[k].data() + at, product[4 + k]);
      AddDigits<8>(product, pass);
    }
  }
}

// What depends on a alone: lane j's 9j x ah, and C, a lane's growth from a vector to the next
// less the table's carry, as the lanes' digits (below 28.8 x 10^6 at 18 digits); made for the
// first fang whose windows reach the vector loop (a first fang of a narrow band may have a few
// candidates, none of them in a vector).
struct FangSteps {
  __m256i offsets[kLaneDigits];
  std::array<std::uint8_t, kLaneDigits> growth{};
  std::uint32_t vectorsBetweenMoves = 0;  // at 18 digits
  std::uint64_t a = 0;                    // the first fang they are for, 0 before any
};

VAMPGEN_AVX2 void StepsOf(std::uint64_t a, FangSteps& steps) {
  constexpr int P = kLaneDigits;
  const std::uint64_t ah = a / kGroup, r = a % kGroup;
  if (OffsetsCarryOn(steps.a, a)) {
    static constexpr std::array<Lanes, 3> nines = LaneNines<kLanes>();
    __m256i nine[P];
    for (int k = 0; k < P; ++k)
      nine[k] = k < 3 ? Load(nines[static_cast<std::size_t>(k)].data()) : _mm256_setzero_si256();
    for (std::uint64_t step = steps.a; step < a; step += kGroup) AddDigits<P>(steps.offsets, nine);
  } else {
    LaneMultiples<P>(9 * ah, steps.offsets);
  }
  steps.growth = DigitsOf<P>(kVectorStep * ah + kVectorStep * r / kGroup);
  steps.vectorsBetweenMoves = VectorsBetweenMoves(a, kLanes);
  steps.a = a;
}

// The signature bytes of the sixteen values of five digits from `base` on, as shuffles' tables.
VAMPGEN_AVX2 inline WeightTables LoadTopTables(const FiveDigitSignatureBytes& bytes,
                                               std::uint64_t base) {
  return {_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.low.data() + base))),
          _mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.high.data() + base)))};
}

// The window's candidates from `vectors.direct` on, with q's G groups.
template <int G>
VAMPGEN_AVX2 void ScanDigits(const Window& w, const VectorStart& vectors, const DigitTable& table,
                             const FangSteps& steps, std::vector<std::uint64_t>& matches) {
  static_assert(G == 2 || G == 3);
  constexpr bool kMovingTop = G == 3;
  constexpr int P = kLaneDigits;
  const WeightTables weights = LoadWeightTables();
  const __m256i nine = Splat(9), ten = Splat(10);
  const __m256i targetLow = Splat(static_cast<std::uint8_t>(w.target & 0xff));
  const __m256i targetHigh = Splat(static_cast<std::uint8_t>(w.target >> 8));
  std::uint32_t place = w.row + vectors.direct;
  const std::uint32_t count = w.count - vectors.direct;
  const std::uint64_t firstB = w.firstB + 9 * std::uint64_t{vectors.direct};

  // The first vector's x: the linear term, the lanes' offsets, the table's part; at 18 digits the
  // top byte's base is the linear term's floor(x / 10^7).
  __m256i q[P];
  __m256i growth[P];
  const FiveDigitSignatureBytes* fiveDigits = nullptr;  // looked up at 18 digits only
  std::uint64_t topBase = kMovingTop ? vectors.linear / kTopUnit : 0;
  WeightTables top = weights;
  std::uint32_t untilMove = steps.vectorsBetweenMoves;
  if constexpr (kMovingTop) {
    fiveDigits = &FiveDigitSignatureBytesOf();
    top = LoadTopTables(*fiveDigits, topBase);
  }
  {
    const std::array<std::uint8_t, P> linear = DigitsOf<P>(vectors.linear - topBase * kTopUnit);
    __m256i offsets[P];
    __m256i part[P];
#pragma GCC unroll 8
    for (int k = 0; k < P; ++k) {
      const auto at = static_cast<std::size_t>(k);
      q[k] = Splat(linear[at]);
      offsets[k] = steps.offsets[k];
      growth[k] = Splat(steps.growth[at]);
      part[k] = k < 4 ? Load(table.high4[at].data() + place) : _mm256_setzero_si256();
    }
    AddDigits<P>(q, offsets);
    AddDigits<P>(q, part);
  }

  for (std::uint32_t k = 0;; k += kLanes, place += kLanes) {
    if constexpr (kMovingTop) {
      if (untilMove == 0) {
        const auto lane0 = static_cast<std::uint8_t>(_mm256_cvtsi256_si32(q[P - 1]));
        topBase += lane0;
        q[P - 1] = _mm256_sub_epi8(q[P - 1], Splat(lane0));
        top = LoadTopTables(*fiveDigits, topBase);
        untilMove = steps.vectorsBetweenMoves;
      }
      --untilMove;
    }
    // Each digit's signature bytes, and its step a vector on (x + C, plus the table's carry), the
    // one after the other: a digit is read once. (The empty asm keeps each sum where it is made,
    // so that the compiler neither regroups the additions nor spills the look-ups.)
    __m256i sumLow[2] = {Load(table.low.data() + place), _mm256_setzero_si256()};
    __m256i sumHigh[2] = {Load(table.high.data() + place), _mm256_setzero_si256()};
    __m256i carry = Load(table.carries.data() + place);
#pragma GCC unroll 8
    for (int digit = 0; digit < P; ++digit) {
      const __m256i x = q[digit];
      const WeightTables& lookUp = digit == P - 1 ? top : weights;
      sumLow[digit % 2] = _mm256_add_epi8(sumLow[digit % 2], _mm256_shuffle_epi8(lookUp.low, x));
      sumHigh[digit % 2] = _mm256_add_epi8(sumHigh[digit % 2], _mm256_shuffle_epi8(lookUp.high, x));
      asm("" : "+x"(sumLow[digit % 2]), "+x"(sumHigh[digit % 2]));
      __m256i sum = _mm256_sub_epi8(_mm256_add_epi8(x, growth[digit]), carry);
      if (digit < P - 1) {
        carry = _mm256_cmpgt_epi8(sum, nine);
        sum = _mm256_sub_epi8(sum, _mm256_and_si256(carry, ten));
      }
      q[digit] = sum;
    }
    const __m256i same =
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_add_epi8(sumLow[0], sumLow[1]), targetLow),
                         _mm256_cmpeq_epi8(_mm256_add_epi8(sumHigh[0], sumHigh[1]), targetHigh));
    auto hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(same));
    if (hits != 0) [[unlikely]] {
      // Lanes past the window's end read past its entries (the rows are padded) and are dropped.
      if (count - k < kLanes) hits &= (1u << (count - k)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        matches.push_back(firstB +
                          9 * (std::uint64_t{k} + static_cast<std::uint32_t>(__builtin_ctz(hits))));
      }
    }
    if (count - k <= kLanes) break;
  }
}

template <int G>
class Avx2WindowKernel final : public WindowKernel {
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

#undef VAMPGEN_AVX2

}  // namespace

std::unique_ptr<WindowKernel> MakeAvx2WindowKernel(int groups) {
  if (groups == 3) return std::make_unique<Avx2WindowKernel<3>>();
  return std::make_unique<Avx2WindowKernel<2>>();
}

#else

std::unique_ptr<WindowKernel> MakeAvx2WindowKernel(int) {
  throw std::logic_error("the avx2 kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
