#pragma once
// The product a x b as up to five four-digit groups, least significant first, for the scan of
// fang_scanner.cpp; each group is held biased by 2^32 - 10000, so that stepping it past 9999
// overflows the 32-bit register: the overflow is the decimal carry into the next group, and adding
// the bias once more brings the group back into range. The kernels' steps are in
// group_steps_carry.hpp and group_steps_portable.hpp.
#include <cstdint>

namespace vampires::vampgen {

inline constexpr std::uint32_t kGroupBias = 0u - 10000u;

// Named members rather than an array, so that the compiler keeps them in registers in the loops.
struct Groups {
  std::uint32_t g0 = 0, g1 = 0, g2 = 0, g3 = 0, g4 = 0;
};

}  // namespace vampires::vampgen
