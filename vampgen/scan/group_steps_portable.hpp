#pragma once
// The portable kernel's step of the product's groups: any processor.
#include "vampgen/scan/group_steps.hpp"

namespace vampires::vampgen {

// Adds the groups of d to the biased groups of u, carrying from each group into the next.
template <int C>
inline void StepGroupsPortably(Groups& u, const Groups& d) {
  std::uint32_t x[5] = {u.g0, u.g1, u.g2, u.g3, u.g4};
  const std::uint32_t y[5] = {d.g0, d.g1, d.g2, d.g3, d.g4};
  std::uint32_t carry = 0;
  for (int k = 0; k < C; ++k) {
    const std::uint32_t before = x[k];
    x[k] += y[k] + carry;
    if (k + 1 < C) {
      carry = x[k] < before;  // y[k] + carry stays below 2^32: x[k] wrapped exactly then
      if (carry) x[k] += kGroupBias;
    }
  }
  u = {x[0], x[1], x[2], x[3], x[4]};
}

}  // namespace vampires::vampgen
