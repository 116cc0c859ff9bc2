#pragma once
// The carry kernel's step of the product's groups: x86-64, the carry in the carry flag.
#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/group_steps.hpp"

#ifdef VAMPGEN_X86_KERNELS

namespace vampires::vampgen {

// Adds the groups of d to the biased groups of u: add, then for each higher group a conditional
// re-bias (lea and cmov leave the flag alone) and an add-with-carry; compilers turn the portable
// form into unpredictable branches.
template <int C>
inline void StepGroupsWithCarryFlag(Groups& u, const Groups& d) {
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
  } else if constexpr (C == 4) {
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
  } else {
    static_assert(C == 5);
    asm("addl %[d0], %[u0]\n\t"
        "leal -10000(%q[u0]), %[t]\n\t"
        "cmovcl %[t], %[u0]\n\t"
        "adcl %[d1], %[u1]\n\t"
        "leal -10000(%q[u1]), %[t]\n\t"
        "cmovcl %[t], %[u1]\n\t"
        "adcl %[d2], %[u2]\n\t"
        "leal -10000(%q[u2]), %[t]\n\t"
        "cmovcl %[t], %[u2]\n\t"
        "adcl %[d3], %[u3]\n\t"
        "leal -10000(%q[u3]), %[t]\n\t"
        "cmovcl %[t], %[u3]\n\t"
        "adcl %[d4], %[u4]"
        : [u0] "+r"(u.g0), [u1] "+r"(u.g1), [u2] "+r"(u.g2), [u3] "+r"(u.g3), [u4] "+r"(u.g4),
          [t] "=&r"(t)
        : [d0] "r"(d.g0), [d1] "r"(d.g1), [d2] "r"(d.g2), [d3] "r"(d.g3), [d4] "r"(d.g4)
        : "cc");
  }
}

}  // namespace vampires::vampgen

#endif
