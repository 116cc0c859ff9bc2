#include "vampgen/scan/low_group_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/digit_signature.hpp"
#include "tests/support/each_kernel.hpp"

namespace vampires::vampgen {
namespace {

// The scan must pass exactly the b whose product's 2N digits, counted the long way in the kernel's
// sums, sum as those of a and b.
using testing::MatchesDigitByDigit;

struct ScanCase {
  const char* what;
  int digits;
  std::uint64_t a, start, count;
};

// Runs of b that cross b's low-group wraps and the windows of U (q passing a multiple of 10^8, the
// product one of 10^12; at 18 digits q passing 10^12, the product 10^16), at the ends of each
// size, and runs of one to three.
const ScanCase kCases[] = {
    {"12 digits, a long run", 12, 316229, 316229, 60000},
    {"12 digits, largest fangs", 12, 999999, 999999 - 9 * 5000, 5000},
    {"12 digits, smallest products", 12, 100003, 999991 - 9 * 1000, 1000},
    {"12 digits, b's low group about to wrap", 12, 555557, 559996, 3},
    {"12 digits, one candidate", 12, 123458, 810007, 1},
    {"12 digits, two candidates", 12, 123458, 810007, 2},
    {"14 digits, a long run", 14, 3162278, 3162278, 120000},
    {"14 digits, largest fangs", 14, 9999999, 9999999 - 9 * 20000, 20000},
    {"14 digits, three candidates", 14, 4000003, 9999998, 3},
    {"14 digits, across products 3 x 10^12", 14, 3000017, 3000000000000 / 3000017 - 9 * 3000, 6000},
    {"16 digits, across products 2 x 10^14", 16, 50000017, 200000000000000 / 50000017 - 9 * 3000,
     6000},
    {"16 digits, largest fangs", 16, 99999989, 99999989 - 9 * 20000, 20000},
    {"16 digits, smallest products", 16, 10000001, 99999999 - 9 * 20000, 20000},
    {"18 digits, a long run", 18, 316227767, 316227767, 200000},
    {"18 digits, across products 2 x 10^17", 18, 500000017,
     200000000000000000 / 500000017 - 9 * 3000, 6000},
    {"18 digits, across products 3 x 10^16", 18, 300000007,
     300000000000000000 / 300000007 - 9 * 3000, 6000},
    {"18 digits, largest fangs", 18, 999999989, 999999989 - 9 * 50000, 50000},
    {"18 digits, smallest products", 18, 100000001, 999999999 - 9 * 50000, 50000},
    {"18 digits, three candidates", 18, 400000003, 999999998, 3},
};

class LowGroupScans : public testing::EachKernel {};
VAMPIRES_FOR_EACH_KERNEL(LowGroupScans);

// In the kernel's own sums (two bytes for avx512vbmi and avx2, 16 bits for the others), over
// windows across b's low-group wraps.
TEST_P(LowGroupScans, PassExactlyTheBWhoseSignaturesAgree) {
  const SignatureSums sums = MakeWindowKernel(Kernel(), 2)->Sums();
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LowGroupScan scan(c.digits, Kernel());
    scan.SetResidue(static_cast<std::uint32_t>(c.a % kGroup));
    const auto matches = scan.Matches(c.a, c.start, c.count);
    EXPECT_EQ(std::vector<std::uint64_t>(matches.begin(), matches.end()),
              MatchesDigitByDigit(sums, c.digits, c.a, c.start, c.count));
  }
}

// Vampire numbers of 12, 14, 16 and 18 digits: each b must pass with its a.
TEST_P(LowGroupScans, FindKnownFangPairs) {
  struct Known {
    int digits;
    std::uint64_t a, b;
  };
  for (const Known& k : {Known{12, 227106, 441099}, Known{14, 9247016, 9851249},
                         Known{16, 48301791, 85682082}, Known{18, 123456789, 876809403}}) {
    SCOPED_TRACE(::testing::Message() << k.a << " x " << k.b);
    LowGroupScan scan(k.digits, Kernel());
    scan.SetResidue(static_cast<std::uint32_t>(k.a % kGroup));
    const std::uint64_t start = k.b - 9 * 50;
    const auto matches = scan.Matches(k.a, start, 101);
    EXPECT_NE(std::find(matches.begin(), matches.end(), k.b), matches.end());
  }
}

}  // namespace
}  // namespace vampires::vampgen
