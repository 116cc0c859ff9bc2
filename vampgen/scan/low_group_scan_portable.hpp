#pragma once
// LowGroupScan's kernel for any processor: a candidate at a time in plain C++.
#include <memory>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

std::unique_ptr<WindowKernel> MakePortableWindowKernel();

}  // namespace vampires::vampgen
