#pragma once
// LowGroupScan's kernel for any processor: a candidate at a time in plain C++.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

// With q's `groups` (QGroupsOf) in the loop.
std::unique_ptr<WindowKernel> MakePortableWindowKernel(int groups);

}  // namespace vampires::vampgen
