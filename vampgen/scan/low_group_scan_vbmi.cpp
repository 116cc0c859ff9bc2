// LowGroupScan's kernel for processors with AVX-512 VBMI (and F and BW): 64 candidates at a time.
//
// As in the avx512 kernel, the lanes keep q's linear term ah x b + r x bh, less the window's
// base, as P two-digit pieces (four up to 16 digits, six at 18), and add the table's
// floor(r x bl / 10^4) with decimal carries. Here a piece takes a byte, so 64 candidates go side by
// side, and the signatures are two independent 8-bit sums (SignatureSums::TwoBytes), so that one
// byte permute looks the bytes of 64 pieces up in a 100-entry table held in two registers.
//
// A residue's table lays its entries out as one cycle: the row of bl = 8 mod 9 (8, 17, ..., 9998),
// then that of 7, and so on down to that of 0, whose last entry, 9999, is followed by 8 again, just
// as b's low group goes on past a wrap (10^4 = 1 mod 9). So the loop runs on past the wraps of bl:
// the lanes past a wrap gain r in the linear term (bh grew by one) and compare with the target of
// the new bh. It runs on past the changes of U as well (ScanRun), so that a first fang's run of
// candidates is one loop.
//
// Compiled for AVX-512 VBMI function by function (the target attribute), as the avx512 kernel is;
// the kernel is made only where KernelRuns(ScanKernel::Avx512Vbmi).
#include "vampgen/scan/low_group_scan_vbmi.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/fang_math.hpp"

#ifdef VAMPGEN_X86_KERNELS
#include <immintrin.h>
#endif

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS

namespace {

inline constexpr int kLanes = 64;
inline constexpr SignatureSums kSums = SignatureSums::TwoBytes;

// The cycle: the row of bl = m (mod 9), 1111 entries (1112 for m = 0), starts at (8 - m) x 1111.
inline constexpr std::uint32_t kCycle = kGroup;
inline constexpr std::uint32_t kCycleRow = kGroup / 9;
constexpr std::uint32_t CyclePlaceOf(std::uint64_t bl) {
  return static_cast<std::uint32_t>((8 - bl % 9) * kCycleRow + bl / 9);
}
// Past the cycle's end its first 64 entries again, so that a vector may start at any place, and
// room for the build's last pass to run over.
inline constexpr std::uint32_t kCycleLength = kCycle + 2 * kLanes;

using Lanes = std::array<std::uint8_t, kLanes>;

// The bytes of the two-digit pieces' signatures 0..99, padded to 128 entries.
struct PieceBytes {
  std::array<std::uint8_t, 128> low{}, high{};
};

const PieceBytes& PieceSignatureBytes() {
  static const PieceBytes bytes = [] {
    PieceBytes t;
    for (std::size_t piece = 0; piece < 100; ++piece) {
      const Signature signature =
          AddSignatures(kSums, kDigitWeight[piece % 10], kDigitWeight[piece / 10]);
      t.low[piece] = static_cast<std::uint8_t>(signature & 0xff);
      t.high[piece] = static_cast<std::uint8_t>(signature >> 8);
    }
    return t;
  }();
  return bytes;
}

// bl's signature bytes at its place in the cycle.
struct CycleBytes {
  std::array<std::uint8_t, kCycleLength> low{}, high{};
};

const CycleBytes& CycleSignatureBytes() {
  static const CycleBytes bytes = [] {
    CycleBytes t;
    const GroupSignatureTable& signatures = GroupSignatures(kSums);
    for (std::uint32_t bl = 0; bl < kGroup; ++bl) {
      t.low[CyclePlaceOf(bl)] = static_cast<std::uint8_t>(signatures[bl] & 0xff);
      t.high[CyclePlaceOf(bl)] = static_cast<std::uint8_t>(signatures[bl] >> 8);
    }
    return t;
  }();
  return bytes;
}

// Lane j's 9j, as two pieces.
struct NineLanes {
  Lanes low{}, high{};
};

const NineLanes& NinesOfLanes() {
  static const NineLanes nines = [] {
    NineLanes t;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      t.low[lane] = static_cast<std::uint8_t>(9 * lane % 100);
      t.high[lane] = static_cast<std::uint8_t>(9 * lane / 100);
    }
    return t;
  }();
  return nines;
}

// The pieces of value, least significant first; the top one takes what is left over.
template <int P>
std::array<std::uint8_t, P> PiecesOf(std::uint64_t value) {
  std::array<std::uint8_t, P> pieces{};
  for (int k = 0; k < P - 1; ++k, value /= 100)
    pieces[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value % 100);
  pieces[P - 1] = static_cast<std::uint8_t>(value);
  return pieces;
}

struct PieceTables {
  __m512i low0, low1, high0, high1;  // entries 0..63 and 64..127 of each byte
};

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline PieceTables LoadPieceTables() {
  const PieceBytes& t = PieceSignatureBytes();
  return {_mm512_loadu_si512(t.low.data()), _mm512_loadu_si512(t.low.data() + 64),
          _mm512_loadu_si512(t.high.data()), _mm512_loadu_si512(t.high.data() + 64)};
}

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline __m512i LowBytes(const PieceTables& t,
                                                                       __m512i piece) {
  return _mm512_permutex2var_epi8(t.low0, piece, t.low1);
}
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline __m512i HighBytes(const PieceTables& t,
                                                                        __m512i piece) {
  return _mm512_permutex2var_epi8(t.high0, piece, t.high1);
}

// x += y in N pieces, each below 100, with the carries; the top piece takes what is left over.
template <int N>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline void AddPieces(__m512i (&x)[N],
                                                                     const __m512i (&y)[N]) {
  const __m512i hundred = _mm512_set1_epi8(100);
  const __m512i one = _mm512_set1_epi8(1);
  __mmask64 carry = 0;
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) {
    const __m512i sum = _mm512_add_epi8(x[k], y[k]);
    x[k] = _mm512_mask_add_epi8(sum, carry, sum, one);
    if (k < N - 1) {
      carry = _mm512_cmpge_epu8_mask(x[k], hundred);
      x[k] = _mm512_mask_sub_epi8(x[k], carry, x[k], hundred);
    }
  }
}

// x += the pieces of value in the lanes of `lanes` (value below 100^(N-1)).
template <int N>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline void AddToLanes(__m512i (&x)[N],
                                                                      std::uint64_t value,
                                                                      __mmask64 lanes) {
  const std::array<std::uint8_t, N> pieces = PiecesOf<N>(value);
  __m512i y[N];
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k)
    y[k] = _mm512_maskz_mov_epi8(lanes, _mm512_set1_epi8(static_cast<char>(pieces[k])));
  AddPieces<N>(x, y);
}

// Lane j's j x step (j x step below 100^(N-1)): the lanes with bit b of j set take 2^b x step.
template <int N>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline void LaneMultiples(std::uint64_t step,
                                                                         __m512i (&x)[N]) {
  static constexpr std::uint64_t kLanesWithBit[6] = {0xaaaaaaaaaaaaaaaaull, 0xccccccccccccccccull,
                                                     0xf0f0f0f0f0f0f0f0ull, 0xff00ff00ff00ff00ull,
                                                     0xffff0000ffff0000ull, 0xffffffff00000000ull};
  for (int k = 0; k < N; ++k) x[k] = _mm512_setzero_si512();
  for (int bit = 0; bit < 6; ++bit) AddToLanes<N>(x, step << bit, kLanesWithBit[bit]);
}

template <int N>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline void Load(const Lanes (&from)[N],
                                                                __m512i (&x)[N]) {
  for (int k = 0; k < N; ++k) x[k] = _mm512_loadu_si512(from[k].data());
}
template <int N>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline void Store(const __m512i (&x)[N],
                                                                 Lanes (&to)[N]) {
  for (int k = 0; k < N; ++k) _mm512_storeu_si512(to[k].data(), x[k]);
}

// A residue's table, in the cycle's order: the signature bytes of (r x bl) mod 10^4 less bl's, and
// floor(r x bl / 10^4) as two pieces.
struct CycleTable {
  std::array<std::uint8_t, kCycleLength> lowSignatureLow{}, lowSignatureHigh{};
  std::array<std::uint8_t, kCycleLength> highPiece0{}, highPiece1{};
};

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void BuildCycle(std::uint32_t residue,
                                                               CycleTable& table) {
  const PieceTables pieces = LoadPieceTables();
  const CycleBytes& bl = CycleSignatureBytes();
  // r x bl stays below 10^8 (and a pass past a row's end below 2^8 x 10^6): four pieces.
  __m512i offsets[4];
  LaneMultiples<4>(9 * std::uint64_t{residue}, offsets);
  const std::array<std::uint8_t, 4> passPieces = PiecesOf<4>(9 * kLanes * std::uint64_t{residue});
  __m512i pass[4];
  for (int k = 0; k < 4; ++k) pass[k] = _mm512_set1_epi8(static_cast<char>(passPieces[k]));
  // Row by row in the cycle's order; a row's last pass runs into the next row, which then
  // overwrites it (the last into the copy of the cycle's start).
  for (int m = 8; m >= 0; --m) {
    __m512i product[4];
    const std::array<std::uint8_t, 4> first = PiecesOf<4>(std::uint64_t{residue} * m);
    for (int k = 0; k < 4; ++k) product[k] = _mm512_set1_epi8(static_cast<char>(first[k]));
    AddPieces<4>(product, offsets);
    const std::uint32_t end = m == 0 ? kCycle : CyclePlaceOf(m) + kCycleRow;
    for (std::uint32_t at = CyclePlaceOf(static_cast<std::uint64_t>(m)); at < end; at += kLanes) {
      const __m512i low = _mm512_sub_epi8(
          _mm512_add_epi8(LowBytes(pieces, product[0]), LowBytes(pieces, product[1])),
          _mm512_loadu_si512(bl.low.data() + at));
      const __m512i high = _mm512_sub_epi8(
          _mm512_add_epi8(HighBytes(pieces, product[0]), HighBytes(pieces, product[1])),
          _mm512_loadu_si512(bl.high.data() + at));
      _mm512_storeu_si512(table.lowSignatureLow.data() + at, low);
      _mm512_storeu_si512(table.lowSignatureHigh.data() + at, high);
      _mm512_storeu_si512(table.highPiece0.data() + at, product[2]);
      _mm512_storeu_si512(table.highPiece1.data() + at, product[3]);
      AddPieces<4>(product, pass);
    }
  }
  for (auto* bytes :
       {&table.lowSignatureLow, &table.lowSignatureHigh, &table.highPiece0, &table.highPiece1}) {
    std::copy_n(bytes->begin(), kLanes, bytes->begin() + kCycle);
  }
}

// What depends on a alone: lane j's 9j x ah and a pass's 64 x 9 x ah, as pieces.
template <int P>
struct FangSteps {
  Lanes offsets[P];
  std::array<std::uint8_t, P> pass{};
  std::uint64_t ah = 0;
  bool set = false;
};

template <int P>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void StepsOf(std::uint64_t ah, FangSteps<P>& steps) {
  __m512i offsets[P];
  if (steps.set && ah > steps.ah && ah - steps.ah <= 2) {
    // The first fangs of a residue come in steps of 10^4 (two where one has no second fangs):
    // each lane's offset grows by 9j a step.
    const NineLanes& nines = NinesOfLanes();
    Load<P>(steps.offsets, offsets);
    __m512i nine[P];
    nine[0] = _mm512_loadu_si512(nines.low.data());
    nine[1] = _mm512_loadu_si512(nines.high.data());
    for (int k = 2; k < P; ++k) nine[k] = _mm512_setzero_si512();
    for (std::uint64_t step = steps.ah; step < ah; ++step) AddPieces<P>(offsets, nine);
  } else {
    LaneMultiples<P>(9 * ah, offsets);
  }
  Store<P>(offsets, steps.offsets);
  steps.pass = PiecesOf<P>(9 * kLanes * ah);
  steps.ah = ah;
  steps.set = true;
}

// A window: a whole run of candidates, its base and target those of its first candidate.
struct VectorRun {
  std::uint64_t a;
  std::uint64_t firstB;
  std::uint32_t count;
  std::uint64_t base;  // U x width for the first candidate's U
  Signature target;    // for the first candidate's bh and U
  int groups;
};

// The signature bytes of one target in every lane.
struct TargetLanes {
  __m512i low, high;
};

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline TargetLanes Splat(Signature target) {
  return {_mm512_set1_epi8(static_cast<char>(target & 0xff)),
          _mm512_set1_epi8(static_cast<char>(target >> 8))};
}

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline TargetLanes Blend(__mmask64 lanes,
                                                                        const TargetLanes& x,
                                                                        const TargetLanes& y) {
  return {_mm512_mask_blend_epi8(lanes, x.low, y.low),
          _mm512_mask_blend_epi8(lanes, x.high, y.high)};
}

// The run's candidates 64 at a time. Two events change what the lanes hold, each at a known
// candidate: a wrap of bl (the lanes from it on gain r in the linear term, and their target
// changes with bh), and a change of U, where q - base passes the window width. From the candidate
// where q reaches the next U until the linear term does too (a few candidates: the table's part of
// q is below 10^4), the lanes are "in transition": the linear term is held against the old base,
// and a lane whose top piece of q comes out at 100 or more is past the change, takes 100 off it
// and compares with the next U's target. Then the linear term drops the width and U moves on.
template <int P>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void ScanRun(const VectorRun& w,
                                                            const GroupSignatureTable& signatures,
                                                            const CycleTable& table,
                                                            const FangSteps<P>& steps,
                                                            std::vector<std::uint64_t>& matches) {
  static_assert(P == 4 || P == 6);
  const std::uint64_t width = WindowWidth(w.groups);
  const std::uint64_t ah = w.a / kGroup, r = w.a % kGroup;
  const PieceTables pieces = LoadPieceTables();
  const __m512i hundred = _mm512_set1_epi8(100);
  const __m512i one = _mm512_set1_epi8(1);

  std::uint64_t bh = w.firstB / kGroup;
  const auto highSignature = [&](std::uint64_t high) {
    Signature signature = signatures[high % kGroup];
    if (w.groups == 3) signature = AddSignatures(kSums, signature, signatures[high / kGroup]);
    return signature;
  };
  // The U of the linear term's base, and the targets of the current bh at that U and the next.
  std::uint64_t u = w.base / width;
  Signature target = w.target, nextTarget = 0;
  const std::uint64_t firstLinear = ah * w.firstB + r * bh;
  bool transition = false;
  if (firstLinear < w.base) {
    // q has just passed the base, its linear term not yet: in transition from the U before.
    --u;
    nextTarget = target;
    target =
        AddSignatures(kSums, target, SubtractSignatures(kSums, signatures[u + 1], signatures[u]));
    transition = true;
  }
  // The first candidate whose q reaches the next U (its product (U + 1) x width x 10^4).
  const auto firstReaching = [&](std::uint64_t nextU) -> std::uint64_t {
    const std::uint64_t b = CeilDiv(nextU * width * kGroup, w.a);
    return b <= w.firstB ? 0 : CeilDiv(b - w.firstB, 9);
  };
  std::uint64_t nextU = transition ? 0 : firstReaching(u + 1);

  // The linear term of each lane, less the base: the first candidate's, plus the lane's offset.
  __m512i linear[P];
  __m512i pass[P];
  __m512i residue[P];  // r, which the lanes past a wrap gain
  {
    const std::array<std::uint8_t, P> first = PiecesOf<P>(firstLinear - u * width);
    const std::array<std::uint8_t, P> rest = PiecesOf<P>(r);
    __m512i offsets[P];
    Load<P>(steps.offsets, offsets);
#pragma GCC unroll 8
    for (int k = 0; k < P; ++k) {
      const auto at = static_cast<std::size_t>(k);
      linear[k] = _mm512_set1_epi8(static_cast<char>(first[at]));
      pass[k] = _mm512_set1_epi8(static_cast<char>(steps.pass[at]));
      residue[k] = _mm512_set1_epi8(static_cast<char>(rest[at]));
    }
    AddPieces<P>(linear, offsets);
  }
  TargetLanes targets = Splat(target);
  // In transition, what a lane past the change of U adds to its sum to compare with `targets`
  // rather than the next U's: the same past a wrap, where both targets change alike.
  TargetLanes change = Splat(SubtractSignatures(kSums, target, nextTarget));
  std::uint32_t place = CyclePlaceOf(w.firstB % kGroup);
  // The first candidate past the next wrap of bl: at most one in a pass, as a row is longer.
  std::uint64_t nextWrap = (kGroup - w.firstB % kGroup + 8) / 9;

  for (std::uint32_t k = 0; k < w.count; k += kLanes) {
    if (transition) [[unlikely]] {
      // Over once the linear term of the first lane (the smallest) has passed the change too.
      const auto top = static_cast<std::uint8_t>(_mm512_cvtsi512_si32(linear[P - 1]));
      if (top >= 100) {
        linear[P - 1] = _mm512_sub_epi8(linear[P - 1], hundred);
        ++u;
        target = nextTarget;
        targets = Splat(target);
        transition = false;
        nextU = firstReaching(u + 1);
      }
    }
    if (!transition && nextU < std::min<std::uint64_t>(k + kLanes, w.count)) [[unlikely]] {
      transition = true;
      nextTarget =
          SubtractSignatures(kSums, AddSignatures(kSums, target, signatures[u]), signatures[u + 1]);
      change = Splat(SubtractSignatures(kSums, target, nextTarget));
    }
    const bool wraps = nextWrap < k + kLanes;
    __mmask64 pastWrap = 0;
    __m512i pastLinear[P];
    Signature nextBh = 0;  // what the targets gain from bh to bh + 1
    if (wraps) [[unlikely]] {
      pastWrap = ~0ull << (nextWrap - k);
      nextBh = SubtractSignatures(kSums, highSignature(bh + 1), highSignature(bh));
      // The linear term past the wrap, r more: these lanes' now, every lane's from the next pass.
#pragma GCC unroll 8
      for (int piece = 0; piece < P; ++piece) pastLinear[piece] = linear[piece];
      AddPieces<P>(pastLinear, residue);
#pragma GCC unroll 8
      for (int piece = 0; piece < P; ++piece)
        linear[piece] = _mm512_mask_blend_epi8(pastWrap, linear[piece], pastLinear[piece]);
      targets = Blend(pastWrap, targets, Splat(AddSignatures(kSums, target, nextBh)));
    }
    const __m512i lowLow = _mm512_loadu_si512(table.lowSignatureLow.data() + place);
    const __m512i lowHigh = _mm512_loadu_si512(table.lowSignatureHigh.data() + place);
    // q less the base, in pieces: the linear term plus floor(r x bl / 10^4).
    __m512i q[P];
    q[0] = _mm512_add_epi8(linear[0], _mm512_loadu_si512(table.highPiece0.data() + place));
    __mmask64 carry = _mm512_cmpge_epu8_mask(q[0], hundred);
    q[0] = _mm512_mask_sub_epi8(q[0], carry, q[0], hundred);
    q[1] = _mm512_add_epi8(linear[1], _mm512_loadu_si512(table.highPiece1.data() + place));
#pragma GCC unroll 8
    for (int piece = 1; piece < P; ++piece) {
      if (piece > 1) q[piece] = linear[piece];
      q[piece] = _mm512_mask_add_epi8(q[piece], carry, q[piece], one);
      if (piece < P - 1) {
        carry = _mm512_cmpge_epu8_mask(q[piece], hundred);
        q[piece] = _mm512_mask_sub_epi8(q[piece], carry, q[piece], hundred);
      }
    }
    __mmask64 pastChange = 0;
    if (transition) [[unlikely]] {
      pastChange = _mm512_cmpge_epu8_mask(q[P - 1], hundred);
      q[P - 1] = _mm512_mask_sub_epi8(q[P - 1], pastChange, q[P - 1], hundred);
    }
    __m512i sumLow = _mm512_add_epi8(lowLow, LowBytes(pieces, q[0]));
    __m512i sumHigh = _mm512_add_epi8(lowHigh, HighBytes(pieces, q[0]));
#pragma GCC unroll 8
    for (int piece = 1; piece < P; ++piece) {
      sumLow = _mm512_add_epi8(sumLow, LowBytes(pieces, q[piece]));
      sumHigh = _mm512_add_epi8(sumHigh, HighBytes(pieces, q[piece]));
    }
    if (transition) [[unlikely]] {
      sumLow = _mm512_mask_add_epi8(sumLow, pastChange, sumLow, change.low);
      sumHigh = _mm512_mask_add_epi8(sumHigh, pastChange, sumHigh, change.high);
    }
    std::uint64_t hits = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(sumLow, targets.low),
                                                     sumHigh, targets.high);
    if (hits != 0) [[unlikely]] {
      // Lanes past the run's end read past its entries (the table is padded) and are dropped.
      if (w.count - k < kLanes) hits &= (1ull << (w.count - k)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        matches.push_back(
            w.firstB + 9 * (std::uint64_t{k} + static_cast<std::uint32_t>(__builtin_ctzll(hits))));
      }
    }
    if (wraps) [[unlikely]] {
#pragma GCC unroll 8
      for (int piece = 0; piece < P; ++piece) linear[piece] = pastLinear[piece];
      target = AddSignatures(kSums, target, nextBh);
      nextTarget = AddSignatures(kSums, nextTarget, nextBh);
      targets = Splat(target);
      ++bh;
      nextWrap += (kGroup - (w.firstB + 9 * nextWrap) % kGroup + 8) / 9;
    }
    AddPieces<P>(linear, pass);
    place += kLanes;
    if (place >= kCycle) place -= kCycle;
  }
}

template <int G>
class VbmiWindowKernel final : public WindowKernel {
 public:
  SignatureSums Sums() const override { return kSums; }
  bool TakesWholeRuns() const override { return true; }

  void SetResidue(std::uint32_t residue) override { BuildCycle(residue, *table_); }

  void StartFang(std::uint64_t a) override { StepsOf<2 * G>(a / kGroup, steps_); }

  void Scan(const Window& w, std::vector<std::uint64_t>& matches) override {
    ScanRun<2 * G>({w.a, w.firstB, w.count, w.base, w.target, G}, signatures_, *table_, steps_,
                   matches);
  }

 private:
  const GroupSignatureTable& signatures_ = GroupSignatures(kSums);
  std::unique_ptr<CycleTable> table_ = std::make_unique<CycleTable>();
  FangSteps<2 * G> steps_;
};

}  // namespace

std::unique_ptr<WindowKernel> MakeVbmiWindowKernel(int groups) {
  if (groups == 3) return std::make_unique<VbmiWindowKernel<3>>();
  return std::make_unique<VbmiWindowKernel<2>>();
}

#else

std::unique_ptr<WindowKernel> MakeVbmiWindowKernel(int) {
  throw std::logic_error("the avx512vbmi kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
