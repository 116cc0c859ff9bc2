#include "tools/vampgen/fang_search.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vampires::vampgen {
namespace {

constexpr std::uint64_t Pow10(int n) {
  std::uint64_t value = 1;
  while (n-- > 0) value *= 10;
  return value;
}

// a x b and a + b agree modulo 9 (both equal the digit sum modulo 9), so a's residue fixes b's:
// (a - 1)(b - 1) = 1 (mod 9). Residues 1, 4 and 7 (a = 1 mod 3) have no partner: -1.
constexpr std::array<int, 9> kPartnerResidue = [] {
  std::array<int, 9> partner{};
  for (int x = 0; x < 9; ++x) {
    partner[x] = -1;
    for (int y = 0; y < 9; ++y) {
      if (x * y % 9 == (x + y) % 9) partner[x] = y;
    }
  }
  return partner;
}();

// Digit multiset of a four-digit group (leading zeros counted) as a sum of per-digit weights,
// modulo 2^16: sums of these agree for equal multisets, and for unequal ones about once in 65536,
// so every match is confirmed by counting digits. Two-byte entries keep the table in L1 cache.
using Signature = std::uint16_t;
constexpr std::uint32_t kChunk = 10000;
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

std::uint64_t CeilDiv(std::uint64_t n, std::uint64_t d) { return n / d + (n % d != 0); }

std::uint64_t ISqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

bool BothEndInZero(std::uint64_t a, std::uint64_t b) { return a % 10 == 0 && b % 10 == 0; }

// The fang range and the b steps for one first fang a and the products [low, high).
struct BRange {
  std::uint64_t start = 0;
  std::uint64_t count = 0;  // b = start, start + 9, ... (count values)
};

BRange RangeOfSecondFang(std::uint64_t a, std::uint64_t low, std::uint64_t high, std::uint64_t maxFang) {
  const int partner = kPartnerResidue[a % 9];
  if (partner < 0) return {};
  std::uint64_t start = std::max(a, CeilDiv(low, a));
  const std::uint64_t end = std::min(maxFang, (high - 1) / a);
  start += (static_cast<std::uint64_t>(partner) + 9 - start % 9) % 9;
  if (start > end) return {};
  return {start, (end - start) / 9 + 1};
}

struct Band {
  std::uint64_t low;   // products in [low, high)
  std::uint64_t high;
};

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
using LowTable = std::vector<std::uint32_t>;
constexpr std::uint32_t kLowRow = (kChunk + 8) / 9;  // entries of one residue of bl mod 9
constexpr std::uint32_t LowTableIndex(std::uint64_t bl) {
  return static_cast<std::uint32_t>(bl % 9 * kLowRow + bl / 9);
}

void BuildLowTable(std::uint32_t r, const std::array<Signature, kChunk>& sig, LowTable& table) {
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

class Scanner {
 public:
  Scanner(int digits, bool withTrailingZeros)
      : digits_(digits), chunks_((digits + 3) / 4), withTrailingZeros_(withTrailingZeros), sig_(ChunkSignatures()) {}

  // Tests every b of `range` against the first fang a, appending confirmed pairs to `hits`.
  void Scan(std::uint64_t a, BRange range, std::vector<FangPair>& hits) const {
    switch (chunks_) {
      case 1: ScanChunks<1>(a, range, hits); break;
      case 2: ScanChunks<2>(a, range, hits); break;
      case 3: ScanChunks<3>(a, range, hits); break;
      default: ScanChunks<4>(a, range, hits); break;
    }
  }

  // Whether the search goes by first fangs that share their low four digits (ScanWithLowTable):
  // from 12 digits on, where each such class holds enough first fangs to pay for its table.
  bool UsesLowTables() const { return chunks_ >= 3 && digits_ >= 12; }

  // Scan for a first fang a with the table of a mod 10000.
  void ScanWithLowTable(std::uint64_t a, BRange range, const LowTable& table, std::vector<FangPair>& hits) const {
    if (chunks_ == 3) {
      ScanHighGroups<2>(a, range, table, hits);
    } else {
      ScanHighGroups<3>(a, range, table, hits);
    }
  }

 private:
  // The product a x b is kept as C four-digit groups and stepped by 9a with carries, so the loop
  // has no multiplication or division. Both sides' digit multisets are sums of group signatures;
  // the fixed count of padding zeros (groups of four against N- and 2N-digit numbers) folds into
  // one constant: sum(P groups) = sig(a) + sig(b) + 4C - 16 in units of the zero digit's count.
  // Each group is held biased by 2^32 - 10000, so that stepping it past 9999 overflows the 32-bit
  // register: the overflow is the decimal carry into the next group (an add-with-carry), and
  // adding the bias once more brings the group back into range.
  template <int C>
  [[gnu::noinline]] void ScanChunks(std::uint64_t a, BRange range, std::vector<FangPair>& hits) const {
    const Signature* sig = sig_.data();
    const Signature* groupSig = BiasedSignatures();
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
        sum += groupSig[u.g0];
        if constexpr (C > 1) sum += groupSig[u.g1];
        if constexpr (C > 2) sum += groupSig[u.g2];
        if constexpr (C > 3) sum += groupSig[u.g3];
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
  [[gnu::noinline]] void ScanHighGroups(std::uint64_t a, BRange range, const LowTable& table, std::vector<FangPair>& hits) const {
    const Signature* sig = sig_.data();
    const Signature* groupSig = BiasedSignatures();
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
        sum += groupSig[q.g0] + groupSig[q.g1];
        if constexpr (G > 2) sum += groupSig[q.g2];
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

  void Confirm(std::uint64_t a, std::uint64_t b, std::vector<FangPair>& hits) const {
    const std::uint64_t product = a * b;
    if (!withTrailingZeros_ && BothEndInZero(a, b)) return;
    if (!IsDigitRearrangement(a, b, product)) return;
    hits.push_back({product, a, b});
  }

  int digits_;
  int chunks_;
  bool withTrailingZeros_;
  // The table seen through the bias: BiasedSignatures()[u] is sig_[u - kBias], with no
  // subtraction per look-up. Only ever indexed with biased groups, which land inside sig_.
  const Signature* BiasedSignatures() const {
    return reinterpret_cast<const Signature*>(reinterpret_cast<std::uintptr_t>(sig_.data()) -
                                              std::uintptr_t{kBias} * sizeof(Signature));
  }

  const std::array<Signature, kChunk>& sig_;
};

// Product bands keep the pairs in memory few and let them go out in order; one band up to ten
// digits, more above (the 14-digit search holds about 200 million numbers).
std::vector<Band> Bands(int digits) {
  const std::uint64_t low = Pow10(digits - 1);
  const std::uint64_t high = Pow10(digits);
  const std::uint64_t count = digits <= 10 ? 1 : Pow10(digits - 12) * 8;
  std::vector<Band> bands;
  const std::uint64_t width = (high - low) / count;
  for (std::uint64_t k = 0; k < count; ++k) {
    bands.push_back({low + k * width, k + 1 == count ? high : low + (k + 1) * width});
  }
  return bands;
}

// Candidate pairs that the search tests, for the progress fraction.
std::uint64_t TotalCandidates(int digits) {
  const int half = digits / 2;
  const std::uint64_t minFang = Pow10(half - 1), maxFang = Pow10(half) - 1;
  const std::uint64_t low = Pow10(digits - 1), high = Pow10(digits);
  const std::uint64_t lastFirst = std::min(maxFang, ISqrt(high - 1));
  std::uint64_t total = 0;
  for (std::uint64_t a = std::max(minFang, CeilDiv(low, maxFang)); a <= lastFirst; ++a) {
    total += RangeOfSecondFang(a, low, high, maxFang).count;
  }
  return total;
}

bool ByProductThenFirst(const FangPair& x, const FangPair& y) {
  return x.product != y.product ? x.product < y.product : x.first < y.first;
}

}  // namespace

bool IsDigitRearrangement(std::uint64_t a, std::uint64_t b, std::uint64_t product) {
  int counts[10] = {};
  for (; a > 0; a /= 10) ++counts[a % 10];
  for (; b > 0; b /= 10) ++counts[b % 10];
  for (; product > 0; product /= 10) --counts[product % 10];
  return std::all_of(std::begin(counts), std::end(counts), [](int c) { return c == 0; });
}

// The search runs as one queue of slices (a run of first fangs within one product band), taken in
// order by every worker, so no worker idles at the end of a band. The calling thread hands out
// each band as soon as its last slice is done; workers stay at most kBandsAhead bands ahead of it,
// which bounds the pairs held in memory.
std::uint64_t SearchFangPairs(const SearchOptions& options,
                              const std::function<void(std::span<const FangPair>)>& sink) {
  constexpr std::size_t kBandsAhead = 4;
  const int digits = options.digits;
  const int half = digits / 2;
  const std::uint64_t minFang = Pow10(half - 1), maxFang = Pow10(half) - 1;
  const int threads = std::max(1, options.threads);
  const Scanner scanner(digits, options.withTrailingZeros);
  const std::uint64_t total = options.progress ? TotalCandidates(digits) : 0;

  struct BandWork {
    Band band;
    std::uint64_t firstA = 0, lastA = 0, slice = 1;
    std::uint64_t firstItem = 0, items = 0;  // the band's slices in the queue
    bool byLowDigits = false;                // slices of residues a mod 10000, not of a
    std::uint64_t slicesLeft = 0;            // guarded by the mutex, like hits
    std::vector<FangPair> hits;
  };
  const std::vector<Band> bandList = Bands(digits);
  std::vector<BandWork> bands(bandList.size());
  std::uint64_t items = 0;
  for (std::size_t k = 0; k < bands.size(); ++k) {
    BandWork& w = bands[k];
    w.band = bandList[k];
    w.firstA = std::max(minFang, CeilDiv(w.band.low, maxFang));
    w.lastA = std::min(maxFang, ISqrt(w.band.high - 1));
    if (w.firstA <= w.lastA) {
      const std::uint64_t span = w.lastA - w.firstA + 1;
      w.byLowDigits = scanner.UsesLowTables() && span >= 8 * kChunk;
      if (w.byLowDigits) {
        w.slice = std::max<std::uint64_t>(1, kChunk / (std::uint64_t(threads) * 64));
        w.items = CeilDiv(kChunk, w.slice);
      } else {
        w.slice = std::max<std::uint64_t>(16, span / (std::uint64_t(threads) * 64));
        w.items = CeilDiv(span, w.slice);
      }
    }
    w.firstItem = items;
    w.slicesLeft = w.items;
    items += w.items;
  }

  std::atomic<std::uint64_t> nextItem{0};
  std::atomic<std::uint64_t> done{0};
  std::mutex mutex;
  std::condition_variable bandFinished, bandHandedOut;
  std::size_t handedOut = 0;  // bands given to the sink so far; guarded by the mutex

  auto work = [&] {
    std::vector<FangPair> hits;
    LowTable lowTable;
    std::size_t k = 0;
    for (;;) {
      const std::uint64_t item = nextItem.fetch_add(1);
      if (item >= items) return;
      while (item >= bands[k].firstItem + bands[k].items) ++k;
      {
        std::unique_lock lock(mutex);
        bandHandedOut.wait(lock, [&] { return k < handedOut + kBandsAhead; });
      }
      BandWork& w = bands[k];
      std::uint64_t tested = 0;
      hits.clear();
      if (w.byLowDigits) {
        const std::uint64_t fromR = (item - w.firstItem) * w.slice;
        const std::uint64_t toR = std::min<std::uint64_t>(kChunk, fromR + w.slice);
        for (std::uint64_t r = fromR; r < toR; ++r) {
          bool built = false;
          for (std::uint64_t a = w.firstA + (r + kChunk - w.firstA % kChunk) % kChunk; a <= w.lastA; a += kChunk) {
            const BRange range = RangeOfSecondFang(a, w.band.low, w.band.high, maxFang);
            if (range.count == 0) continue;
            if (!built) BuildLowTable(static_cast<std::uint32_t>(r), ChunkSignatures(), lowTable), built = true;
            scanner.ScanWithLowTable(a, range, lowTable, hits);
            tested += range.count;
          }
        }
      } else {
        const std::uint64_t from = w.firstA + (item - w.firstItem) * w.slice;
        const std::uint64_t to = std::min(w.lastA, from + w.slice - 1);
        for (std::uint64_t a = from; a <= to; ++a) {
          const BRange range = RangeOfSecondFang(a, w.band.low, w.band.high, maxFang);
          if (range.count == 0) continue;
          scanner.Scan(a, range, hits);
          tested += range.count;
        }
      }
      done.fetch_add(tested, std::memory_order_relaxed);
      std::lock_guard lock(mutex);
      w.hits.insert(w.hits.end(), hits.begin(), hits.end());
      if (--w.slicesLeft == 0) bandFinished.notify_all();
    }
  };

  std::vector<std::jthread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  for (std::size_t k = 0; k < bands.size(); ++k) {
    std::vector<FangPair> run;
    {
      std::unique_lock lock(mutex);
      while (!bandFinished.wait_for(lock, std::chrono::milliseconds(100), [&] { return bands[k].slicesLeft == 0; })) {
        if (options.progress) {
          lock.unlock();
          options.progress(done.load(std::memory_order_relaxed), total);
          lock.lock();
        }
      }
      run.swap(bands[k].hits);
    }
    std::sort(run.begin(), run.end(), ByProductThenFirst);
    if (!run.empty()) sink(run);
    {
      std::lock_guard lock(mutex);
      handedOut = k + 1;
    }
    bandHandedOut.notify_all();
  }
  workers.clear();
  if (options.progress) options.progress(done.load(), total);
  return done.load();
}

std::vector<FangPair> FindFangPairs(const SearchOptions& options) {
  std::vector<FangPair> all;
  SearchFangPairs(options, [&](std::span<const FangPair> run) { all.insert(all.end(), run.begin(), run.end()); });
  return all;
}

SearchCounts CountFangPairs(const SearchOptions& options) {
  SearchCounts counts;
  SearchFangPairs(options, [&](std::span<const FangPair> run) {
    counts.pairs += run.size();
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i == 0 || run[i].product != run[i - 1].product) ++counts.numbers;
    }
  });
  return counts;
}

std::vector<FangPair> FangsOf(std::uint64_t number, bool withTrailingZeros) {
  int digits = 0;
  for (std::uint64_t v = number; v > 0; v /= 10) ++digits;
  std::vector<FangPair> pairs;
  if (digits == 0 || digits % 2 != 0) return pairs;
  const int half = digits / 2;
  const std::uint64_t minFang = Pow10(half - 1), maxFang = Pow10(half) - 1;
  const int residue = static_cast<int>(number % 9);
  for (std::uint64_t a = std::max(minFang, CeilDiv(number, maxFang)), last = ISqrt(number); a <= last; ++a) {
    const int partner = kPartnerResidue[a % 9];
    if (partner < 0 || static_cast<int>(a % 9) * partner % 9 != residue) continue;
    if (number % a != 0) continue;
    const std::uint64_t b = number / a;
    if (!withTrailingZeros && BothEndInZero(a, b)) continue;
    if (IsDigitRearrangement(a, b, number)) pairs.push_back({number, a, b});
  }
  return pairs;
}

std::vector<FangPair> FindFangPairsPlainly(int digits, bool withTrailingZeros) {
  const int half = digits / 2;
  const std::uint64_t minFang = Pow10(half - 1), maxFang = Pow10(half) - 1;
  const std::uint64_t low = Pow10(digits - 1);
  std::vector<FangPair> pairs;
  char fangDigits[24], productDigits[24];
  for (std::uint64_t a = minFang; a <= maxFang; ++a) {
    for (std::uint64_t b = a; b <= maxFang; ++b) {
      const std::uint64_t product = a * b;
      if (product < low) continue;
      if (!withTrailingZeros && BothEndInZero(a, b)) continue;
      char* end = std::to_chars(fangDigits, fangDigits + 12, a).ptr;
      end = std::to_chars(end, end + 12, b).ptr;
      char* productEnd = std::to_chars(productDigits, productDigits + 24, product).ptr;
      std::sort(fangDigits, end);
      std::sort(productDigits, productEnd);
      if (std::equal(fangDigits, end, productDigits, productEnd)) pairs.push_back({product, a, b});
    }
  }
  std::sort(pairs.begin(), pairs.end(), ByProductThenFirst);
  return pairs;
}

}  // namespace vampires::vampgen
