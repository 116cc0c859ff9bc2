// The choice of the scan's kernel from what the build and the processor support: never a kernel
// the processor cannot run (VBMI is a CPUID bit apart from AVX-512 F and BW), and the next fastest
// where one is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/each_kernel.hpp"
#include "vampgen/scan/cpu_target.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {
namespace {

TEST(ScanKernelChoice, TakesTheFastestKernelTheSupportAllows) {
  struct Case {
    const char* what;
    KernelSupport support;
    ScanKernel fastest;
  };
  const Case cases[] = {
      {"AVX2, AVX-512 F, BW and VBMI", {true, true, true, true}, ScanKernel::Avx512Vbmi},
      {"AVX2, AVX-512 F and BW without VBMI", {true, true, true, false}, ScanKernel::Avx512},
      {"AVX2 without AVX-512", {true, true, false, false}, ScanKernel::Avx2},
      {"AVX2, VBMI reported without F and BW", {true, true, false, true}, ScanKernel::Avx2},
      {"x86-64 without AVX2 or AVX-512", {true, false, false, false}, ScanKernel::Carry},
      {"a build without the x86-64 kernels", {false, true, true, true}, ScanKernel::Portable},
      {"an AArch64 build", {false, false, false, false, true}, ScanKernel::Neon},
      {"an x86-64 build that says it has NEON",
       {true, false, false, false, true},
       ScanKernel::Neon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KernelName(FastestKernelWith(c.support)), KernelName(c.fastest));
    // Every kernel after the fastest that the support allows runs; none before it does.
    bool reached = false;
    for (const ScanKernel kernel : kScanKernels) {
      reached = reached || kernel == c.fastest;
      if (!reached) {
        EXPECT_FALSE(KernelRunsWith(kernel, c.support)) << KernelName(kernel);
      }
    }
    EXPECT_TRUE(KernelRunsWith(ScanKernel::Portable, c.support));
  }
  EXPECT_FALSE(KernelRunsWith(ScanKernel::Avx512Vbmi, {true, true, true, false}));
  EXPECT_TRUE(KernelRunsWith(ScanKernel::Avx512, {true, true, true, false}));
  EXPECT_FALSE(KernelRunsWith(ScanKernel::Avx2, {true, false, false, false}));
}

// An AArch64 build holds the neon kernel and scans with it; no other build holds it.
TEST(ScanKernelChoice, AnAArch64BuildScansWithNeon) {
  EXPECT_EQ(KernelRuns(ScanKernel::Neon), kNeonKernel);
  if (kNeonKernel) {
    EXPECT_EQ(KernelName(FastestKernel()), "neon");
  }
}

// This processor's flags as Linux lists them, against what the kernel choice reads of it.
TEST(ScanKernelChoice, ReadsTheProcessorsFlags) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  const KernelSupport here = SupportHere();
  if (line.empty() || !here.x86Kernels) {
    GTEST_SKIP() << "no x86-64 processor flags in /proc/cpuinfo to compare with";
  }
  std::istringstream flags(line.substr(line.find(':') + 1));
  bool avx2 = false, f = false, bw = false, vbmi = false;
  for (std::string flag; flags >> flag;) {
    avx2 = avx2 || flag == "avx2";
    f = f || flag == "avx512f";
    bw = bw || flag == "avx512bw";
    vbmi = vbmi || flag == "avx512vbmi";
  }
  EXPECT_EQ(here.avx2, avx2);
  EXPECT_EQ(here.avx512, f && bw);
  EXPECT_EQ(here.avx512Vbmi, vbmi);
  EXPECT_EQ(KernelRuns(ScanKernel::Avx512Vbmi), f && bw && vbmi);
  const Result<ScanKernel> forced = ChooseKernel("avx512vbmi", std::nullopt);
  if (f && bw && vbmi) {
    EXPECT_TRUE(forced.ok());
  } else {
    ASSERT_FALSE(forced.ok());
    EXPECT_NE(forced.error().find("VBMI"), std::string::npos) << forced.error();
  }
}

// The kernel tests' own reading of /proc/cpuinfo, by which CI tells a kernel skipped for want of
// instructions from one skipped by a fault: it knows every kernel, and agrees with the choice.
TEST(ScanKernelChoice, TheKernelTestsKnowWhatEveryKernelNeeds) {
  for (const ScanKernel kernel : kScanKernels) {
    SCOPED_TRACE(std::string(KernelName(kernel)));
    const std::optional<bool> listed = testing::ProcessorListsWhatKernelNeeds(kernel);
    ASSERT_TRUE(listed.has_value()) << "add the kernel to tests/support/each_kernel.cpp";
    EXPECT_EQ(*listed, KernelRuns(kernel));
  }
}

}  // namespace
}  // namespace vampires::vampgen
