#pragma once
// LowGroupScan's kernel for AArch64 (NEON): 16 candidates at a time, q a digit a byte.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// Only where KernelRuns(ScanKernel::Neon); in a build without it, it throws std::logic_error.
// With q's `groups` (QGroupsOf) in the loop.
std::unique_ptr<WindowKernel> MakeNeonWindowKernel(int groups);

}  // namespace vampires::vampgen
