#include "vampgen/scan/fang_scanner.hpp"

#include <stdexcept>

#include "vampgen/scan/group_signatures.hpp"
#include "vampgen/scan/group_steps_carry.hpp"
#include "vampgen/scan/group_steps_portable.hpp"

namespace vampires::vampgen {
namespace {

constexpr std::uint32_t kChunk = Scanner::kChunk;
static_assert(kChunk == kGroup);

constexpr std::uint32_t kBias = kGroupBias;

// Splits value into n groups, each plus bias.
Groups SplitGroups(std::uint64_t value, int n, std::uint32_t bias) {
  std::uint32_t g[5] = {};
  for (int k = 0; k < n; ++k, value /= kChunk)
    g[k] = static_cast<std::uint32_t>(value % kChunk) + bias;
  return {g[0], g[1], g[2], g[3], g[4]};
}

template <int C, bool kCarryFlag>
inline void StepGroups(Groups& u, const Groups& d) {
#ifdef VAMPGEN_X86_KERNELS
  if constexpr (kCarryFlag) {
    StepGroupsWithCarryFlag<C>(u, d);
    return;
  }
#endif
  StepGroupsPortably<C>(u, d);
}

// Signature of a group held biased (u = group + 2^32 - 10000). The address is computed as an
// integer, base - 2^32 x 2 + 2u, which lands inside the table; no pointer outside it is formed.
// One address add per look-up, where indexing by u + 10000 would cost an extra add.
inline std::uintptr_t BiasedBase(const Signature* sig) {
  return reinterpret_cast<std::uintptr_t>(sig) - std::uintptr_t{kBias} * sizeof(Signature);
}
inline Signature BiasedSignature(std::uintptr_t biasedBase, std::uint32_t u) {
  return *reinterpret_cast<const Signature*>(biasedBase + std::uintptr_t{u} * sizeof(Signature));
}

}  // namespace

Scanner::Scanner(int digits, bool withTrailingZeros, ScanKernel kernel)
    : digits_(digits),
      chunks_((digits + 3) / 4),
      withTrailingZeros_(withTrailingZeros),
      carryFlag_(StepsWithCarryFlag(kernel)) {
  if (!KernelRuns(kernel)) throw std::logic_error(WhyKernelCannotRun(kernel));
}

void Scanner::Scan(std::uint64_t a, BRange range, Hits& hits) const {
  switch (chunks_) {
    case 1: ScanChunksOf<1>(a, range, hits); break;
    case 2: ScanChunksOf<2>(a, range, hits); break;
    case 3: ScanChunksOf<3>(a, range, hits); break;
    case 4: ScanChunksOf<4>(a, range, hits); break;
    default: ScanChunksOf<5>(a, range, hits); break;
  }
}

template <int C>
void Scanner::ScanChunksOf(std::uint64_t a, BRange range, Hits& hits) const {
  if constexpr (kX86Kernels) {
    if (carryFlag_) {
      ScanChunks<C, true>(a, range, hits);
      return;
    }
  }
  ScanChunks<C, false>(a, range, hits);
}

void Scanner::ScanWithLowTable(std::uint64_t a, BRange range, LowGroupScan& scan,
                               Hits& hits) const {
  for (const std::uint64_t b : scan.Matches(a, range.start, range.count)) Confirm(a, b, hits);
}

// The product a x b is kept as C four-digit groups and stepped by 9a with carries, so the loop
// has no multiplication or division. Both sides' digit multisets are sums of group signatures;
// the fixed count of padding zeros (groups of four against N- and 2N-digit numbers) folds into
// one constant: sum(P groups) = sig(a) + sig(b) + 4C - 8F in units of the zero digit's count, with
// F groups a fang (two, three for nine-digit fangs). Each group is held biased by 2^32 - 10000, so
// that stepping it past 9999 overflows the 32-bit register: the overflow is the decimal carry into
// the next group (an add-with-carry), and adding the bias once more brings the group back into
// range.
template <int C, bool kCarryFlag>
[[gnu::noinline]] void Scanner::ScanChunks(std::uint64_t a, BRange range, Hits& hits) const {
  const Signature* sig = GroupSignatures().data();
  const std::uintptr_t biased = BiasedBase(sig);
  Groups u = SplitGroups(a * range.start, C, kBias);
  const Groups d = SplitGroups(9 * a, C, 0);
  // Fangs of nine digits (18-digit products) take three groups each, the others two.
  const int fangGroups = digits_ > 16 ? 3 : 2;
  std::uint32_t fangA = sig[a % kChunk] + sig[a / kChunk % kChunk];
  if (fangGroups == 3) fangA += sig[a / kChunk / kChunk];
  const auto base = static_cast<Signature>(fangA + (4 * C - 8 * fangGroups) * int{kDigitWeight[0]});
  std::uint64_t bl = range.start % kChunk;
  std::uint64_t bh = range.start / kChunk;
  std::uint64_t remaining = range.count;
  while (remaining > 0) {
    // Steps before the low group of b wraps: bl + 9 (run - 1) < 10000.
    const std::uint64_t run = std::min<std::uint64_t>(remaining, (kChunk - bl + 8) / 9);
    const std::uint64_t stop = bl + 9 * run;
    std::uint32_t fangB = sig[bh % kChunk];
    if (fangGroups == 3) fangB += sig[bh / kChunk];
    const auto target = static_cast<Signature>(base + fangB);
    for (; bl != stop; bl += 9) {
      std::uint32_t sum = 0;
      sum += BiasedSignature(biased, u.g0);
      if constexpr (C > 1) sum += BiasedSignature(biased, u.g1);
      if constexpr (C > 2) sum += BiasedSignature(biased, u.g2);
      if constexpr (C > 3) sum += BiasedSignature(biased, u.g3);
      if constexpr (C > 4) sum += BiasedSignature(biased, u.g4);
      if (static_cast<Signature>(sum - sig[bl]) == target) [[unlikely]] {
        Confirm(a, bh * kChunk + bl, hits);
      }
      StepGroups<C, kCarryFlag>(u, d);
    }
    remaining -= run;
    bl -= kChunk;
    ++bh;
  }
}

void Scanner::Confirm(std::uint64_t a, std::uint64_t b, Hits& hits) const {
  const std::uint64_t product = a * b;
  if (!withTrailingZeros_ && BothEndInZero(a, b)) return;
  if (!IsDigitRearrangement(a, b, product)) return;
  if (hits.keepPairs) {
    hits.pairs.push_back({product, a, b});
  } else {
    hits.products.push_back(product);
  }
}

}  // namespace vampires::vampgen
