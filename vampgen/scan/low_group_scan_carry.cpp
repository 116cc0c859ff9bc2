#include "vampgen/scan/low_group_scan_carry.hpp"

#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/low_group_scan_scalar.hpp"

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS

namespace {

// Compare, add-with-carry, a conditional re-bias (lea and cmov leave the flag alone) and an
// add-with-carry into the high group; compilers turn the portable form into unpredictable
// branches.
void StepCarry(std::uint32_t entry, std::uint32_t& low, std::uint32_t& high, TwoGroups step) {
  std::uint32_t t;
  asm("cmpl $0x10000, %[e]\n\t"
      "adcl %[d0], %[q0]\n\t"
      "leal -10000(%q[q0]), %[t]\n\t"
      "cmovcl %[t], %[q0]\n\t"
      "adcl %[d1], %[q1]"
      : [q0] "+r"(low), [q1] "+r"(high), [t] "=&r"(t)
      : [e] "r"(entry), [d0] "r"(step.low), [d1] "r"(step.high)
      : "cc");
}

}  // namespace

std::unique_ptr<WindowKernel> MakeCarryWindowKernel() {
  return std::make_unique<ScalarWindowKernel<StepCarry>>();
}

#else

std::unique_ptr<WindowKernel> MakeCarryWindowKernel() {
  throw std::logic_error("the carry kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
