#pragma once
// LowGroupScan's kernel for x86-64 processors with AVX2: 32 candidates at a time, q a digit a byte.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// Only where KernelRuns(ScanKernel::Avx2); in a build without it, it throws std::logic_error.
// With q's `groups` (QGroupsOf) in the loop.
std::unique_ptr<WindowKernel> MakeAvx2WindowKernel(int groups);

}  // namespace vampires::vampgen
