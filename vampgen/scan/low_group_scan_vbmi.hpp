#pragma once
// LowGroupScan's kernel for processors with AVX-512 VBMI (and F and BW): 64 candidates at a time.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// Only where KernelRuns(ScanKernel::Avx512Vbmi); in a build without it, it throws
// std::logic_error. With q's `groups` (QGroupsOf) in the loop.
std::unique_ptr<WindowKernel> MakeVbmiWindowKernel(int groups);

}  // namespace vampires::vampgen
