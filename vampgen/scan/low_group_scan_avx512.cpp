// LowGroupScan's kernel for processors with AVX-512 (F and BW): 32 candidates at a time.
//
// For a = ah x 10^4 + r and b = bh x 10^4 + bl, q = floor(a x b / 10^4) = ah x b + r x bh +
// floor(r x bl / 10^4): a term linear in b while bh stays, and one of bl alone that the table
// holds. The lanes keep the linear term, less the window's base, as P two-digit pieces in 16-bit
// lanes (four up to 16 digits, six at 18), add the table's term with decimal carries, and look the
// pieces' signatures up in registers (a 100-entry table held in four vector registers), so no lane
// waits on another and no memory is read but the table's rows.
//
// Compiled for AVX-512 function by function (the target attribute), so that nothing shared with
// other files is built for instructions the machine may lack; the kernel is made only where
// KernelRuns(ScanKernel::Avx512).
#include "vampgen/scan/low_group_scan_avx512.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"

#ifdef VAMPGEN_X86_KERNELS
#include <immintrin.h>
#endif

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS

namespace {

inline constexpr int kVectorLanes = 32;
inline constexpr int kMostPieces = 6;

// What depends on a alone: the linear term's growth from lane to lane and from one pass to the
// next, as two-digit pieces, least significant first (those past the multiple's are zero).
struct VectorSteps {
  std::uint16_t offsets[kMostPieces][kVectorLanes];  // 9j x multiple for lane j
  std::uint16_t pass[kMostPieces];                   // 32 x 9 x multiple
};

// One window's part for the vector loop: `count` candidates with bh and U fixed.
struct VectorWindow {
  const Signature* lowSignatures;   // per candidate: the product's low group's signature less bl's
  const std::uint16_t* highPieces;  // per candidate: floor(r x bl / 10^4) as two pieces, low first
  std::uint32_t count;
  std::uint64_t linear;  // the linear term of the first candidate less the base: 0 to below it
  Signature target;
  std::uint64_t firstB;
};

// The signatures of the two-digit pieces 0..99, padded to 128 entries.
std::array<Signature, 128> PieceSignatures() {
  std::array<Signature, 128> table{};
  for (int piece = 0; piece < 100; ++piece) {
    table[static_cast<std::size_t>(piece)] =
        static_cast<Signature>(kDigitWeight[piece % 10] + kDigitWeight[piece / 10]);
  }
  return table;
}

struct PieceTable {
  __m512i t0, t1, t2, t3;  // entries 0..31, 32..63, 64..95, 96..127
};

[[gnu::target("avx512f,avx512bw")]] inline PieceTable LoadPieceTable() {
  static const std::array<Signature, 128> pieceSignatures = PieceSignatures();
  const auto* raw = reinterpret_cast<const __m512i*>(pieceSignatures.data());
  return {_mm512_loadu_si512(raw), _mm512_loadu_si512(raw + 1), _mm512_loadu_si512(raw + 2),
          _mm512_loadu_si512(raw + 3)};
}

[[gnu::target("avx512f,avx512bw")]] inline __m512i LookUp(const PieceTable& t, __m512i piece) {
  const __m512i low = _mm512_permutex2var_epi16(t.t0, piece, t.t1);
  const __m512i high = _mm512_permutex2var_epi16(t.t2, piece, t.t3);
  return _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(piece, _mm512_set1_epi16(64)), low, high);
}

// x += y in N pieces, each below 100, with the carries; the top piece takes what is left over.
template <int N>
[[gnu::target("avx512f,avx512bw")]] inline void AddPieces(__m512i (&x)[N], const __m512i (&y)[N]) {
  const __m512i hundred = _mm512_set1_epi16(100);
  const __m512i one = _mm512_set1_epi16(1);
  __mmask32 carry = 0;
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) {
    const __m512i sum = _mm512_add_epi16(x[k], y[k]);
    x[k] = _mm512_mask_add_epi16(sum, carry, sum, one);
    if (k < N - 1) {
      carry = _mm512_cmpge_epu16_mask(x[k], hundred);
      x[k] = _mm512_mask_sub_epi16(x[k], carry, x[k], hundred);
    }
  }
}

// floor(v / 100) for 16-bit v up to 39999, by multiplying (exact there, checked for every v).
[[gnu::target("avx512f,avx512bw")]] inline __m512i DivideBy100(__m512i v) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<short>(41944))), 6);
}

// Lane j's offset 9j x multiple (multiple below 100^(P/2)), from the multiple's P/2 pieces: 9j x
// (a piece) plus the carry from below, each split in two, the last carry in two pieces of its own
// (this runs for every first fang). The pieces from P on are left as they are.
template <int P>
[[gnu::target("avx512f,avx512bw")]] VectorSteps VectorStepsOf(std::uint32_t multiple) {
  static const std::array<std::uint16_t, kVectorLanes> ninths = [] {
    std::array<std::uint16_t, kVectorLanes> lanes{};
    for (int lane = 0; lane < kVectorLanes; ++lane)
      lanes[static_cast<std::size_t>(lane)] = static_cast<std::uint16_t>(9 * lane);
    return lanes;
  }();
  const __m512i nine = _mm512_loadu_si512(ninths.data());
  const __m512i hundred = _mm512_set1_epi16(100);
  VectorSteps steps;
  // 9j x piece + carry stays below 279 x 99 + 279 = 27900.
  __m512i carry = _mm512_setzero_si512();
  std::uint32_t rest = multiple;
#pragma GCC unroll 4
  for (int k = 0; k < P / 2; ++k, rest /= 100) {
    const __m512i value = _mm512_add_epi16(
        _mm512_mullo_epi16(nine, _mm512_set1_epi16(static_cast<short>(rest % 100))), carry);
    carry = DivideBy100(value);
    _mm512_storeu_si512(steps.offsets[k],
                        _mm512_sub_epi16(value, _mm512_mullo_epi16(carry, hundred)));
  }
  const __m512i top = DivideBy100(carry);
  _mm512_storeu_si512(steps.offsets[P / 2],
                      _mm512_sub_epi16(carry, _mm512_mullo_epi16(top, hundred)));
  _mm512_storeu_si512(steps.offsets[P / 2 + 1], top);
  if constexpr (P / 2 + 2 < P) _mm512_storeu_si512(steps.offsets[P - 1], _mm512_setzero_si512());
  std::uint32_t pass = 9 * kVectorLanes * multiple;
  for (int k = 0; k < P; ++k, pass /= 100) steps.pass[k] = static_cast<std::uint16_t>(pass % 100);
  return steps;
}

// The window's candidates, with P pieces of q (P = 2 x q's groups).
template <int P>
[[gnu::target("avx512f,avx512bw")]] void ScanWindowAvx512(const VectorWindow& w,
                                                          const VectorSteps& steps,
                                                          std::vector<std::uint64_t>& matches) {
  static_assert(P == 4 || P == 6);
  const PieceTable table = LoadPieceTable();
  const __m512i hundred = _mm512_set1_epi16(100);
  const __m512i one = _mm512_set1_epi16(1);
  const __m512i lowByte = _mm512_set1_epi16(0xff);
  const __m512i target = _mm512_set1_epi16(static_cast<short>(w.target));

  // The linear term of each lane: the first candidate's, plus the lane's offset.
  __m512i linear[P];
  __m512i pass[P];
  {
    std::uint64_t value = w.linear;
    __m512i offsets[P];
#pragma GCC unroll 8
    for (int k = 0; k < P; ++k, value /= 100) {
      linear[k] = _mm512_set1_epi16(static_cast<short>(value % 100));
      offsets[k] = _mm512_loadu_si512(steps.offsets[k]);
      pass[k] = _mm512_set1_epi16(static_cast<short>(steps.pass[k]));
    }
    AddPieces<P>(linear, offsets);
  }

  for (std::uint32_t k = 0; k < w.count; k += kVectorLanes) {
    const __m512i lowSignature = _mm512_loadu_si512(w.lowSignatures + k);
    const __m512i highPieces = _mm512_loadu_si512(w.highPieces + k);
    // q less the base, in pieces: the linear term plus floor(r x bl / 10^4).
    __m512i q[P];
    q[0] = _mm512_add_epi16(linear[0], _mm512_and_si512(highPieces, lowByte));
    __mmask32 carry = _mm512_cmpge_epu16_mask(q[0], hundred);
    q[0] = _mm512_mask_sub_epi16(q[0], carry, q[0], hundred);
    q[1] = _mm512_add_epi16(linear[1], _mm512_srli_epi16(highPieces, 8));
#pragma GCC unroll 8
    for (int piece = 1; piece < P; ++piece) {
      if (piece > 1) q[piece] = linear[piece];
      q[piece] = _mm512_mask_add_epi16(q[piece], carry, q[piece], one);
      if (piece < P - 1) {
        carry = _mm512_cmpge_epu16_mask(q[piece], hundred);
        q[piece] = _mm512_mask_sub_epi16(q[piece], carry, q[piece], hundred);
      }
    }
    __m512i sum = _mm512_add_epi16(lowSignature, LookUp(table, q[0]));
#pragma GCC unroll 8
    for (int piece = 1; piece < P; ++piece) sum = _mm512_add_epi16(sum, LookUp(table, q[piece]));
    auto hits = static_cast<std::uint32_t>(_mm512_cmpeq_epi16_mask(sum, target));
    if (hits != 0) [[unlikely]] {
      // Lanes past the window's end read past its entries (the rows are padded) and are dropped.
      if (w.count - k < kVectorLanes) hits &= (1u << (w.count - k)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        matches.push_back(w.firstB +
                          9 * (std::uint64_t{k} + static_cast<std::uint32_t>(__builtin_ctz(hits))));
      }
    }
    AddPieces<P>(linear, pass);
  }
}

[[gnu::target("avx512f,avx512bw")]] void BuildRowsAvx512(std::uint32_t residue,
                                                         std::uint32_t rowLength,
                                                         const Signature* blSignatures,
                                                         Signature* lowSignatures,
                                                         std::uint16_t* highPieces) {
  const PieceTable table = LoadPieceTable();
  const VectorSteps steps = VectorStepsOf<4>(residue);
  // r x bl stays below 10^8: four pieces.
  __m512i offsets[4];
  __m512i pass[4];
  for (int k = 0; k < 4; ++k) {
    offsets[k] = _mm512_loadu_si512(steps.offsets[k]);
    pass[k] = _mm512_set1_epi16(static_cast<short>(steps.pass[k]));
  }
  // Row m holds bl = m, m + 9, ...; a row's last pass runs into the next row, which then
  // overwrites it (the last into the padding).
  for (std::uint32_t m = 0; m < 9; ++m) {
    __m512i product[4];  // r x bl in pieces, lane j at bl = m + 9 (i + j)
    std::uint32_t value = residue * m;
    for (int k = 0; k < 4; ++k, value /= 100)
      product[k] = _mm512_set1_epi16(static_cast<short>(value % 100));
    AddPieces<4>(product, offsets);
    for (std::uint32_t bl = m, at = m * rowLength; bl < kGroup;
         bl += 9 * kVectorLanes, at += kVectorLanes) {
      const __m512i low =
          _mm512_sub_epi16(_mm512_add_epi16(LookUp(table, product[0]), LookUp(table, product[1])),
                           _mm512_loadu_si512(blSignatures + at));
      _mm512_storeu_si512(lowSignatures + at, low);
      _mm512_storeu_si512(highPieces + at,
                          _mm512_or_si512(product[2], _mm512_slli_epi16(product[3], 8)));
      AddPieces<4>(product, pass);
    }
  }
}

template <int G>
class Avx512WindowKernel final : public WindowKernel {
 public:
  Avx512WindowKernel() : lowSignatures_(kTableLength), highPieces_(kTableLength) {}

  void SetResidue(std::uint32_t residue) override {
    BuildRowsAvx512(residue, kRowLength, RowSignatures().data(), lowSignatures_.data(),
                    highPieces_.data());
  }

  void StartFang(std::uint64_t a) override {
    steps_ = VectorStepsOf<2 * G>(static_cast<std::uint32_t>(a / kGroup));
  }

  void Scan(const Window& w, std::vector<std::uint64_t>& matches) override {
    const std::uint64_t ah = w.a / kGroup;
    // The vector loop takes the linear part of q less the base as it stands, so it starts where
    // that part is no longer below zero (only just past a change of U); the few candidates
    // before go one by one.
    const std::uint64_t firstLinear = ah * w.firstB + w.a % kGroup * (w.firstB / kGroup);
    const std::uint32_t direct =
        firstLinear >= w.base ? 0
                              : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                    w.count, (w.base - firstLinear + 9 * ah - 1) / (9 * ah)));
    if (direct > 0) MatchDirectly(w, direct, matches);
    if (direct == w.count) return;
    const VectorWindow window{lowSignatures_.data() + w.row + direct,
                              highPieces_.data() + w.row + direct,
                              w.count - direct,
                              firstLinear + 9 * ah * direct - w.base,
                              w.target,
                              w.firstB + 9 * std::uint64_t{direct}};
    ScanWindowAvx512<2 * G>(window, steps_, matches);
  }

 private:
  // In the table's order: the signature of (r x bl) mod 10^4 less bl's, and floor(r x bl / 10^4)
  // as two two-digit pieces (low byte first).
  std::vector<Signature> lowSignatures_;
  std::vector<std::uint16_t> highPieces_;
  VectorSteps steps_;
};

}  // namespace

std::unique_ptr<WindowKernel> MakeAvx512WindowKernel(int groups) {
  if (groups == 3) return std::make_unique<Avx512WindowKernel<3>>();
  return std::make_unique<Avx512WindowKernel<2>>();
}

#else

std::unique_ptr<WindowKernel> MakeAvx512WindowKernel(int) {
  throw std::logic_error("the avx512 kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
