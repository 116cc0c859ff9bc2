#include "vampgen/scan/low_group_scan_carry.hpp"

#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/low_group_scan_scalar.hpp"

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS

namespace {

// Compare (the carry out of the product's low group), add-with-carry, and for each higher group a
// conditional re-bias (lea and cmov leave the flag alone) and an add-with-carry; compilers turn the
// portable form into unpredictable branches.
struct CarrySteps {
  template <int G>
  static void Step(std::uint32_t entry, QGroups& q, const QGroups& step) {
    std::uint32_t t;
    if constexpr (G == 2) {
      asm("cmpl $0x10000, %[e]\n\t"
          "adcl %[d0], %[q0]\n\t"
          "leal -10000(%q[q0]), %[t]\n\t"
          "cmovcl %[t], %[q0]\n\t"
          "adcl %[d1], %[q1]"
          : [q0] "+r"(q.g0), [q1] "+r"(q.g1), [t] "=&r"(t)
          : [e] "r"(entry), [d0] "r"(step.g0), [d1] "r"(step.g1)
          : "cc");
    } else {
      asm("cmpl $0x10000, %[e]\n\t"
          "adcl %[d0], %[q0]\n\t"
          "leal -10000(%q[q0]), %[t]\n\t"
          "cmovcl %[t], %[q0]\n\t"
          "adcl %[d1], %[q1]\n\t"
          "leal -10000(%q[q1]), %[t]\n\t"
          "cmovcl %[t], %[q1]\n\t"
          "adcl %[d2], %[q2]"
          : [q0] "+r"(q.g0), [q1] "+r"(q.g1), [q2] "+r"(q.g2), [t] "=&r"(t)
          : [e] "r"(entry), [d0] "r"(step.g0), [d1] "r"(step.g1), [d2] "r"(step.g2)
          : "cc");
    }
  }
};

}  // namespace

std::unique_ptr<WindowKernel> MakeCarryWindowKernel(int groups) {
  if (groups == 3) return std::make_unique<ScalarWindowKernel<3, CarrySteps>>();
  return std::make_unique<ScalarWindowKernel<2, CarrySteps>>();
}

#else

std::unique_ptr<WindowKernel> MakeCarryWindowKernel(int) {
  throw std::logic_error("the carry kernel is not in this build");
}

#endif

}  // namespace vampires::vampgen
