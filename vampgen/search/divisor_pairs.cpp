#include "vampgen/search/divisor_pairs.hpp"

#include <algorithm>
#include <numeric>

namespace vampires::vampgen {
namespace {

__extension__ using U128 = unsigned __int128;

// Arithmetic modulo an odd n in Montgomery form (R = 2^64): a product is two multiplications and
// no division, which is what the primality test and Pollard's rho do all the time.
class Montgomery {
 public:
  explicit Montgomery(std::uint64_t n) : n_(n) {
    std::uint64_t inverse = n;  // n * n = 1 mod 8: three bits right; each step doubles them
    for (int i = 0; i < 5; ++i) inverse *= 2 - n * inverse;
    negInverse_ = ~inverse + 1;
    r2_ = static_cast<std::uint64_t>((~U128{0}) % n + 1);  // 2^128 mod n, as (2^128 - 1) % n + 1
    if (r2_ == n) r2_ = 0;
  }
  std::uint64_t To(std::uint64_t x) const { return Mul(x % n_, r2_); }
  std::uint64_t From(std::uint64_t x) const { return Reduce(x); }
  std::uint64_t Mul(std::uint64_t a, std::uint64_t b) const {
    return Reduce(static_cast<U128>(a) * b);
  }
  std::uint64_t Add(std::uint64_t a, std::uint64_t b) const {
    const std::uint64_t s = a + b;
    return (s < a || s >= n_) ? s - n_ : s;
  }
  std::uint64_t One() const { return To(1); }

 private:
  std::uint64_t Reduce(U128 t) const {
    const std::uint64_t m = static_cast<std::uint64_t>(t) * negInverse_;
    const U128 sum = t + static_cast<U128>(m) * n_;
    std::uint64_t result = static_cast<std::uint64_t>(sum >> 64);
    // The sum may carry past 128 bits when n is above 2^63.
    const bool carried = sum < t;
    if (carried || result >= n_) result -= n_;
    return result;
  }

  std::uint64_t n_;
  std::uint64_t negInverse_ = 0;
  std::uint64_t r2_ = 0;
};

std::uint64_t PowMod(const Montgomery& m, std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = m.One();
  for (; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result = m.Mul(result, base);
    base = m.Mul(base, base);
  }
  return result;
}

// Miller-Rabin with bases that decide every n below 2^64.
bool IsPrime(std::uint64_t n) {
  if (n < 2) return false;
  for (const std::uint64_t p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
    if (n % p == 0) return n == p;
  }
  if (n < 41 * 41) return true;
  const Montgomery m(n);
  std::uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  const std::uint64_t one = m.One(), minusOne = m.To(n - 1);
  for (const std::uint64_t a : {2ull, 325ull, 9375ull, 28178ull, 450775ull, 9780504ull,
                                1795265022ull}) {
    if (a % n == 0) continue;
    std::uint64_t x = PowMod(m, m.To(a), d);
    if (x == one || x == minusOne) continue;
    bool composite = true;
    for (int i = 1; i < s && composite; ++i) {
      x = m.Mul(x, x);
      if (x == minusOne) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

// A factor of the odd composite n other than 1 and n: Pollard's rho with Brent's cycle finding,
// the differences multiplied together so that a gcd is taken only every so often.
std::uint64_t SomeFactor(std::uint64_t n) {
  const Montgomery m(n);
  for (std::uint64_t c = 1;; ++c) {
    const std::uint64_t cm = m.To(c);
    const auto step = [&](std::uint64_t x) { return m.Add(m.Mul(x, x), cm); };
    std::uint64_t y = m.To(2), x = y, saved = y, product = m.One(), g = 1;
    constexpr std::uint64_t kBatch = 128;
    for (std::uint64_t r = 1; g == 1; r *= 2) {
      x = y;
      for (std::uint64_t i = 0; i < r; ++i) y = step(y);
      for (std::uint64_t k = 0; k < r && g == 1; k += kBatch) {
        saved = y;
        for (std::uint64_t i = 0; i < std::min(kBatch, r - k); ++i) {
          y = step(y);
          product = m.Mul(product, x > y ? x - y : y - x);
        }
        g = std::gcd(m.From(product), n);
      }
    }
    if (g == n) {
      // The batch overshot: step again one at a time from its start.
      g = 1;
      while (g == 1) {
        saved = step(saved);
        g = std::gcd(x > saved ? x - saved : saved - x, n);
      }
    }
    if (g != n) return g;
  }
}

void Factor(std::uint64_t n, std::vector<std::uint64_t>& factors) {
  if (n == 1) return;
  if (IsPrime(n)) {
    factors.push_back(n);
    return;
  }
  const std::uint64_t f = SomeFactor(n);
  Factor(f, factors);
  Factor(n / f, factors);
}

}  // namespace

std::vector<std::uint64_t> PrimeFactors(std::uint64_t n) {
  std::vector<std::uint64_t> factors;
  // Small primes by division, which also leaves the rest odd for Montgomery's form.
  for (std::uint64_t p = 2; p < 64 && p * p <= n; p += p == 2 ? 1 : 2) {
    while (n % p == 0) {
      factors.push_back(p);
      n /= p;
    }
  }
  if (n > 1) Factor(n, factors);
  return factors;
}

std::vector<FangPair> CandidateDivisorPairs(std::uint64_t product, FangBounds fangs) {
  std::vector<FangPair> pairs;
  if (product < 2) return pairs;
  std::vector<std::uint64_t> primes = PrimeFactors(product);
  std::sort(primes.begin(), primes.end());
  std::vector<std::uint64_t> divisors{1};
  for (std::size_t i = 0; i < primes.size();) {
    std::size_t j = i;
    while (j < primes.size() && primes[j] == primes[i]) ++j;
    const std::size_t before = divisors.size();
    std::uint64_t power = 1;
    for (std::size_t e = i; e < j; ++e) {
      power *= primes[i];
      if (power > fangs.max) break;  // and so is every divisor it makes (nor can they overflow)
      for (std::size_t d = 0; d < before; ++d) {
        const std::uint64_t divisor = divisors[d] * power;
        // Only first fangs matter: at most the square root, at most the largest fang.
        if (divisor <= fangs.max && divisor <= product / divisor) divisors.push_back(divisor);
      }
    }
    i = j;
  }
  std::sort(divisors.begin(), divisors.end());
  for (const std::uint64_t a : divisors) {
    const std::uint64_t b = product / a;
    if (a < fangs.min || b > fangs.max || b < a) continue;
    const int partner = kPartnerResidue[a % 9];
    if (partner < 0 || b % 9 != static_cast<std::uint64_t>(partner)) continue;
    pairs.push_back({product, a, b});
  }
  return pairs;
}

bool FactoringPays(FangBounds fangs, std::uint64_t low, std::uint64_t high) {
  if (high <= low) return false;
  const ARange as = FirstFangsOf(fangs, low, high);
  if (as.first > as.last) return false;
  // A first fang tried costs some 10 ns (two divisions), a product factored some tens of
  // microseconds: factoring pays where first fangs outnumber products a few thousand times.
  constexpr std::uint64_t kFirstFangsPerProduct = 4096;
  return (high - low) <= (as.last - as.first + 1) / kFirstFangsPerProduct;
}

}  // namespace vampires::vampgen
