#include "vampgen/scan/low_group_scan_portable.hpp"

#include "vampgen/scan/low_group_scan_scalar.hpp"

namespace vampires::vampgen {
namespace {

void StepPortably(std::uint32_t entry, std::uint32_t& low, std::uint32_t& high, TwoGroups step) {
  const std::uint32_t before = low;
  const std::uint32_t carryIn = entry < 0x10000;
  low += step.low + carryIn;
  const std::uint32_t carry = low < before || (carryIn && low == before);
  if (carry) low += kBias;
  high += step.high + carry;
}

}  // namespace

std::unique_ptr<WindowKernel> MakePortableWindowKernel() {
  return std::make_unique<ScalarWindowKernel<StepPortably>>();
}

}  // namespace vampires::vampgen
