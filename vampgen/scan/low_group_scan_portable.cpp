#include "vampgen/scan/low_group_scan_portable.hpp"

#include "vampgen/scan/low_group_scan_scalar.hpp"

namespace vampires::vampgen {
namespace {

// Adds y and the carry to the biased group x; the carry out of it is the overflow (y + carry stays
// below 2^32, so x wrapped exactly when it came out smaller).
inline std::uint32_t AddGroup(std::uint32_t& x, std::uint32_t y, std::uint32_t carry) {
  const std::uint32_t before = x;
  x += y + carry;
  const std::uint32_t out = x < before;
  if (out) x += kBias;
  return out;
}

struct PortableSteps {
  template <int G>
  static void Step(std::uint32_t entry, QGroups& q, const QGroups& step) {
    const std::uint32_t carry = AddGroup(q.g0, step.g0, entry < 0x10000);
    if constexpr (G == 2) {
      q.g1 += step.g1 + carry;
    } else {
      q.g2 += step.g2 + AddGroup(q.g1, step.g1, carry);
    }
  }
};

}  // namespace

std::unique_ptr<WindowKernel> MakePortableWindowKernel(int groups) {
  if (groups == 3) return std::make_unique<ScalarWindowKernel<3, PortableSteps>>();
  return std::make_unique<ScalarWindowKernel<2, PortableSteps>>();
}

}  // namespace vampires::vampgen
