#pragma once
// LowGroupScan's kernel for x86-64: a candidate at a time, the carry between groups in the
// processor's carry flag.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// With q's `groups` (QGroupsOf) in the loop. Only where KernelRuns(ScanKernel::Carry); elsewhere
// it throws std::logic_error.
std::unique_ptr<WindowKernel> MakeCarryWindowKernel(int groups);

}  // namespace vampires::vampgen
