#include "tools/vampgen/fang_scanner.hpp"

namespace vampires::vampgen {
namespace {

// Digit multiset of a four-digit group (leading zeros counted) as a sum of per-digit weights,
// modulo 2^16: sums of these agree for equal multisets, and for unequal ones about once in 65536,
// so every match is confirmed by counting digits. Two-byte entries keep the table in L1 cache.
using Signature = std::uint16_t;
constexpr std::uint32_t kChunk = Scanner::kChunk;
constexpr Signature kDigitWeight[10] = {0x3a1d, 0x9b47, 0x1c35, 0xe4a9, 0x5f63, 0x2d8b, 0xc6f1, 0x8e27, 0x47d5, 0xb36f};
const std::array<Signature, kChunk>& ChunkSignatures() {
  static const std::array<Signature, kChunk> table = [] {
    std::array<Signature, kChunk> t{};
    for (std::uint32_t x = 0; x < kChunk; ++x) {
      std::uint32_t v = x, sig = 0;
      for (int i = 0; i < 4; ++i, v /= 10) sig += kDigitWeight[v % 10];
      t[x] = static_cast<Signature>(sig);
    }
    return t;
  }();
  return table;
}





constexpr std::uint32_t kBias = 0u - kChunk;

// Up to four four-digit groups of a number, least significant first. Named members rather than an
// array, so that the compiler keeps them in registers inside the loops.
struct Groups {
  std::uint32_t g0 = 0, g1 = 0, g2 = 0, g3 = 0;
};

// Splits value into n groups, each plus bias.
Groups SplitGroups(std::uint64_t value, int n, std::uint32_t bias) {
  std::uint32_t g[4] = {};
  for (int k = 0; k < n; ++k, value /= kChunk) g[k] = static_cast<std::uint32_t>(value % kChunk) + bias;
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

// One entry per low group bl of b, for first fangs a = r (mod 10000): the low four digits of a x b
// are (r x bl) mod 10000 whatever the rest of a and b, so their signature, less that of bl, comes
// from the table (low 16 bits), with the carry of the next step of 9a (bit 16 clear when it
// carries). The loop then only steps the product's higher groups. Entries are stored by bl mod 9,
// then bl / 9, so that b's steps of 9 read the table in sequence.
constexpr std::uint32_t kLowRow = (kChunk + 8) / 9;  // entries of one residue of bl mod 9
constexpr std::uint32_t LowTableIndex(std::uint64_t bl) {
  return static_cast<std::uint32_t>(bl % 9 * kLowRow + bl / 9);
}

// Steps the biased higher groups q by dq, the carry into the first coming from the table entry.
template <int G>
inline void StepHighGroups(std::uint32_t entry, Groups& q, const Groups& dq) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VAMPGEN_PORTABLE_CARRY)
  std::uint32_t t;
  if constexpr (G == 2) {
    asm("cmpl $0x10000, %[e]\n\t"
        "adcl %[d0], %[q0]\n\t"
        "leal -10000(%q[q0]), %[t]\n\t"
        "cmovcl %[t], %[q0]\n\t"
        "adcl %[d1], %[q1]"
        : [q0] "+r"(q.g0), [q1] "+r"(q.g1), [t] "=&r"(t)
        : [e] "r"(entry), [d0] "r"(dq.g0), [d1] "r"(dq.g1)
        : "cc");
  } else {
    static_assert(G == 3);
    asm("cmpl $0x10000, %[e]\n\t"
        "adcl %[d0], %[q0]\n\t"
        "leal -10000(%q[q0]), %[t]\n\t"
        "cmovcl %[t], %[q0]\n\t"
        "adcl %[d1], %[q1]\n\t"
        "leal -10000(%q[q1]), %[t]\n\t"
        "cmovcl %[t], %[q1]\n\t"
        "adcl %[d2], %[q2]"
        : [q0] "+r"(q.g0), [q1] "+r"(q.g1), [q2] "+r"(q.g2), [t] "=&r"(t)
        : [e] "r"(entry), [d0] "r"(dq.g0), [d1] "r"(dq.g1), [d2] "r"(dq.g2)
        : "cc");
  }
#else
  StepGroupsPortably(q, dq, G, entry < 0x10000);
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

void BuildLowTable(std::uint32_t r, LowTable& table) {
  const std::array<Signature, kChunk>& sig = ChunkSignatures();
  table.resize(9 * kLowRow);
  const std::uint32_t step = 9 * r % kChunk;
  std::uint32_t low = 0;  // r x bl mod 10000
  for (std::uint32_t bl = 0; bl < kChunk; ++bl) {
    const std::uint32_t carries = low + step >= kChunk;
    table[LowTableIndex(bl)] = static_cast<Signature>(sig[low] - sig[bl]) | ((1 - carries) << 16);
    low += r;
    if (low >= kChunk) low -= kChunk;
  }
}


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

void Scanner::ScanWithLowTable(std::uint64_t a, BRange range, const LowTable& table, Hits& hits) const {
  if (chunks_ == 3) {
    ScanHighGroups<2>(a, range, table, hits);
  } else {
    ScanHighGroups<3>(a, range, table, hits);
  }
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
  const Signature* sig = ChunkSignatures().data();
  const std::uintptr_t biased = BiasedBase(sig);
  Groups u = SplitGroups(a * range.start, C, kBias);
  const Groups d = SplitGroups(9 * a, C, 0);
  const Signature base =
      static_cast<Signature>(sig[a % kChunk] + sig[a / kChunk] + (4 * C - 16) * int{kDigitWeight[0]});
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

// As ScanChunks, with the product's low group and b's low group both in the table: G higher
// groups of the product (floor(a x b / 10000)) remain to step and look up.
template <int G>
[[gnu::noinline]] void Scanner::ScanHighGroups(std::uint64_t a, BRange range, const LowTable& table, Hits& hits) const {
  const Signature* sig = ChunkSignatures().data();
  const std::uintptr_t biased = BiasedBase(sig);
  Groups q = SplitGroups(a * range.start / kChunk, G, kBias);
  const Groups dq = SplitGroups(9 * a / kChunk, G, 0);
  const Signature base =
      static_cast<Signature>(sig[a % kChunk] + sig[a / kChunk] + (4 * G - 12) * int{kDigitWeight[0]});
  std::uint64_t bl = range.start % kChunk;
  std::uint64_t bh = range.start / kChunk;
  std::uint64_t remaining = range.count;
  while (remaining > 0) {
    const std::uint64_t run = std::min<std::uint64_t>(remaining, (kChunk - bl + 8) / 9);
    const std::uint64_t stop = bl + 9 * run;
    const Signature target = static_cast<Signature>(base + sig[bh]);
    const std::uint32_t* low = table.data() + LowTableIndex(bl);
    for (; bl != stop; bl += 9, ++low) {
      const std::uint32_t entry = *low;
      std::uint32_t sum = entry;
      sum += BiasedSignature(biased, q.g0) + BiasedSignature(biased, q.g1);
      if constexpr (G > 2) sum += BiasedSignature(biased, q.g2);
      if (static_cast<Signature>(sum) == target) [[unlikely]] {
        Confirm(a, bh * kChunk + bl, hits);
      }
      StepHighGroups<G>(entry, q, dq);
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
