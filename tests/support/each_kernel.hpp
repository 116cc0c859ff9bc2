#pragma once
// Tests of the scan kernels, one test for each kernel that vampgen has (kScanKernels), so that a
// kernel added later is tested by them with nothing else to change:
//
//   class MyKernelTest : public vampires::testing::EachKernel {};
//   TEST_P(MyKernelTest, DoesItsJob) { ... Kernel() ... }
//   VAMPIRES_FOR_EACH_KERNEL(MyKernelTest);
//
// A kernel this processor cannot run is skipped, saying why, so that the test summary shows it.
// In CI (CI=true) a kernel whose instructions the processor has, as /proc/cpuinfo lists them, must
// run: there it fails instead of being skipped.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::testing {

class EachKernel : public ::testing::TestWithParam<vampgen::ScanKernel> {
 protected:
  void SetUp() override;
  vampgen::ScanKernel Kernel() const { return GetParam(); }
};

// The test's name for a kernel: its own name ("avx512vbmi", "portable").
std::string KernelTestName(const ::testing::TestParamInfo<vampgen::ScanKernel>& info);

// Whether this processor has what `kernel` needs by /proc/cpuinfo (and the machine's name), read
// apart from the kernels' own check; nullopt for a kernel this table does not know yet.
std::optional<bool> ProcessorListsWhatKernelNeeds(vampgen::ScanKernel kernel);

}  // namespace vampires::testing

namespace vampires::vampgen {
// A kernel in gtest's messages: its name.
inline void PrintTo(ScanKernel kernel, std::ostream* out) { *out << KernelName(kernel); }
}  // namespace vampires::vampgen

#define VAMPIRES_FOR_EACH_KERNEL(fixture)                                          \
  INSTANTIATE_TEST_SUITE_P(Kernel, fixture,                                        \
                           ::testing::ValuesIn(::vampires::vampgen::kScanKernels), \
                           ::vampires::testing::KernelTestName)
