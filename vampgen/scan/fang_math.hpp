#pragma once
// Small integer helpers shared by the search, its plan and its tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vampires::vampgen {

// The even digit counts the enumerator handles: every 18-digit product, up to 999999999^2, stays
// below 2^64 (and below 10^18, so that 10^digits does too).
inline constexpr int kMinDigits = 4;
inline constexpr int kMaxDigits = 18;

constexpr std::uint64_t Pow10(int n) {
  std::uint64_t value = 1;
  while (n-- > 0) value *= 10;
  return value;
}

constexpr std::uint64_t CeilDiv(std::uint64_t n, std::uint64_t d) { return n / d + (n % d != 0); }

inline std::uint64_t ISqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Whether the digits of a and b together rearrange those of product (all digits counted).
inline bool IsDigitRearrangement(std::uint64_t a, std::uint64_t b, std::uint64_t product) {
  int counts[10] = {};
  for (; a > 0; a /= 10) ++counts[a % 10];
  for (; b > 0; b /= 10) ++counts[b % 10];
  for (; product > 0; product /= 10) --counts[product % 10];
  return std::all_of(std::begin(counts), std::end(counts), [](int c) { return c == 0; });
}

inline bool BothEndInZero(std::uint64_t a, std::uint64_t b) { return a % 10 == 0 && b % 10 == 0; }

// a x b and a + b agree modulo 9 (both equal the digit sum modulo 9), so a's residue fixes b's:
// (a - 1)(b - 1) = 1 (mod 9). Residues 1, 4 and 7 (a = 1 mod 3) have no partner: -1.
inline constexpr std::array<int, 9> kPartnerResidue = [] {
  std::array<int, 9> partner{};
  for (int x = 0; x < 9; ++x) {
    partner[x] = -1;
    for (int y = 0; y < 9; ++y) {
      if (x * y % 9 == (x + y) % 9) partner[x] = y;
    }
  }
  return partner;
}();

// The N-digit fangs of a 2N-digit search.
struct FangBounds {
  std::uint64_t min = 0;
  std::uint64_t max = 0;
};
constexpr FangBounds FangBoundsOf(int digits) {
  return {Pow10(digits / 2 - 1), Pow10(digits / 2) - 1};
}

// The second fangs b >= a of one first fang a whose products lie in [low, high): b = start,
// start + 9, ... (count values), in a's partner residue class.
struct BRange {
  std::uint64_t start = 0;
  std::uint64_t count = 0;
};

// The b of residue `partner` (mod 9) from start to end, both included.
inline BRange PartnerRun(std::uint64_t start, std::uint64_t end, int partner) {
  start += (static_cast<std::uint64_t>(partner) + 9 - start % 9) % 9;
  if (start > end) return {};
  return {start, (end - start) / 9 + 1};
}

inline BRange RangeOfSecondFang(std::uint64_t a, std::uint64_t low, std::uint64_t high,
                                std::uint64_t maxFang) {
  const int partner = kPartnerResidue[a % 9];
  if (partner < 0) return {};
  return PartnerRun(std::max(a, CeilDiv(low, a)), std::min(maxFang, (high - 1) / a), partner);
}

// The first fangs that can have a partner b >= a with a product in [low, high).
struct ARange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive; first > last when none
};
inline ARange FirstFangsOf(FangBounds fangs, std::uint64_t low, std::uint64_t high) {
  return {std::max(fangs.min, CeilDiv(low, fangs.max)), std::min(fangs.max, ISqrt(high - 1))};
}

}  // namespace vampires::vampgen
