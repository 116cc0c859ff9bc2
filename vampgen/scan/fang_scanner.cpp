#include "vampgen/scan/fang_scanner.hpp"

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {
namespace {

constexpr std::uint32_t kChunk = Scanner::kChunk;
static_assert(kChunk == kGroup);

constexpr std::uint32_t kBias = 0u - kChunk;

// Up to four four-digit groups of a number, least significant first. Named members rather than an
// array, so that the compiler keeps them in registers inside the loops.
struct Groups {
  std::uint32_t g0 = 0, g1 = 0, g2 = 0, g3 = 0;
};

// Splits value into n groups, each plus bias.
Groups SplitGroups(std::uint64_t value, int n, std::uint32_t bias) {
  std::uint32_t g[4] = {};
  for (int k = 0; k < n; ++k, value /= kChunk)
    g[k] = static_cast<std::uint32_t>(value % kChunk) + bias;
  return {g[0], g[1], g[2], g[3]};
}

// The portable carry: adds d to the biased groups u (the lowest one plus carryIn), for C groups.
inline void StepGroupsPortably(Groups& u, const Groups& d, int groups, std::uint32_t carry) {
  std::uint32_t x[4] = {u.g0, u.g1, u.g2, u.g3};
  const std::uint32_t y[4] = {d.g0, d.g1, d.g2, d.g3};
  for (int k = 0; k < groups; ++k) {
    const std::uint32_t before = x[k];
    x[k] += y[k] + carry;
    if (k + 1 < groups) {
      carry = x[k] < before || (carry && x[k] == before);
      if (carry) x[k] += kBias;
    }
  }
  u = {x[0], x[1], x[2], x[3]};
}

// Adds the groups of d to the biased groups of u, carrying from each group into the next. On
// x86-64 the carry stays in the carry flag: add, then for each higher group a conditional re-bias
// (lea and cmov leave the flag alone) and an add-with-carry; compilers turn the portable form into
// unpredictable branches.
template <int C>
inline void StepGroups(Groups& u, const Groups& d) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VAMPGEN_PORTABLE_CARRY)
  std::uint32_t t;
  if constexpr (C == 1) {
    u.g0 += d.g0;
  } else if constexpr (C == 2) {
    asm("addl %[d0], %[u0]\n\t"
        "leal -10000(%q[u0]), %[t]\n\t"
        "cmovcl %[t], %[u0]\n\t"
        "adcl %[d1], %[u1]"
        : [u0] "+r"(u.g0), [u1] "+r"(u.g1), [t] "=&r"(t)
        : [d0] "r"(d.g0), [d1] "r"(d.g1)
        : "cc");
  } else if constexpr (C == 3) {
    asm("addl %[d0], %[u0]\n\t"
        "leal -10000(%q[u0]), %[t]\n\t"
        "cmovcl %[t], %[u0]\n\t"
        "adcl %[d1], %[u1]\n\t"
        "leal -10000(%q[u1]), %[t]\n\t"
        "cmovcl %[t], %[u1]\n\t"
        "adcl %[d2], %[u2]"
        : [u0] "+r"(u.g0), [u1] "+r"(u.g1), [u2] "+r"(u.g2), [t] "=&r"(t)
        : [d0] "r"(d.g0), [d1] "r"(d.g1), [d2] "r"(d.g2)
        : "cc");
  } else {
    static_assert(C == 4);
    asm("addl %[d0], %[u0]\n\t"
        "leal -10000(%q[u0]), %[t]\n\t"
        "cmovcl %[t], %[u0]\n\t"
        "adcl %[d1], %[u1]\n\t"
        "leal -10000(%q[u1]), %[t]\n\t"
        "cmovcl %[t], %[u1]\n\t"
        "adcl %[d2], %[u2]\n\t"
        "leal -10000(%q[u2]), %[t]\n\t"
        "cmovcl %[t], %[u2]\n\t"
        "adcl %[d3], %[u3]"
        : [u0] "+r"(u.g0), [u1] "+r"(u.g1), [u2] "+r"(u.g2), [u3] "+r"(u.g3), [t] "=&r"(t)
        : [d0] "r"(d.g0), [d1] "r"(d.g1), [d2] "r"(d.g2), [d3] "r"(d.g3)
        : "cc");
  }
#else
  StepGroupsPortably(u, d, C, 0);
#endif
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

Scanner::Scanner(int digits, bool withTrailingZeros)
    : digits_(digits), chunks_((digits + 3) / 4), withTrailingZeros_(withTrailingZeros) {}

void Scanner::Scan(std::uint64_t a, BRange range, Hits& hits) const {
  switch (chunks_) {
    case 1: ScanChunks<1>(a, range, hits); break;
    case 2: ScanChunks<2>(a, range, hits); break;
    case 3: ScanChunks<3>(a, range, hits); break;
    default: ScanChunks<4>(a, range, hits); break;
  }
}

void Scanner::ScanWithLowTable(std::uint64_t a, BRange range, LowGroupScan& scan,
                               Hits& hits) const {
  for (const std::uint64_t b : scan.Matches(a, range.start, range.count)) Confirm(a, b, hits);
}

// The product a x b is kept as C four-digit groups and stepped by 9a with carries, so the loop
// has no multiplication or division. Both sides' digit multisets are sums of group signatures;
// the fixed count of padding zeros (groups of four against N- and 2N-digit numbers) folds into
// one constant: sum(P groups) = sig(a) + sig(b) + 4C - 16 in units of the zero digit's count.
// Each group is held biased by 2^32 - 10000, so that stepping it past 9999 overflows the 32-bit
// register: the overflow is the decimal carry into the next group (an add-with-carry), and
// adding the bias once more brings the group back into range.
template <int C>
[[gnu::noinline]] void Scanner::ScanChunks(std::uint64_t a, BRange range, Hits& hits) const {
  const Signature* sig = GroupSignatures().data();
  const std::uintptr_t biased = BiasedBase(sig);
  Groups u = SplitGroups(a * range.start, C, kBias);
  const Groups d = SplitGroups(9 * a, C, 0);
  const Signature base = static_cast<Signature>(sig[a % kChunk] + sig[a / kChunk] +
                                                (4 * C - 16) * int{kDigitWeight[0]});
  std::uint64_t bl = range.start % kChunk;
  std::uint64_t bh = range.start / kChunk;
  std::uint64_t remaining = range.count;
  while (remaining > 0) {
    // Steps before the low group of b wraps: bl + 9 (run - 1) < 10000.
    const std::uint64_t run = std::min<std::uint64_t>(remaining, (kChunk - bl + 8) / 9);
    const std::uint64_t stop = bl + 9 * run;
    const Signature target = static_cast<Signature>(base + sig[bh]);
    for (; bl != stop; bl += 9) {
      std::uint32_t sum = 0;
      sum += BiasedSignature(biased, u.g0);
      if constexpr (C > 1) sum += BiasedSignature(biased, u.g1);
      if constexpr (C > 2) sum += BiasedSignature(biased, u.g2);
      if constexpr (C > 3) sum += BiasedSignature(biased, u.g3);
      if (static_cast<Signature>(sum - sig[bl]) == target) [[unlikely]] {
        Confirm(a, bh * kChunk + bl, hits);
      }
      StepGroups<C>(u, d);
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
