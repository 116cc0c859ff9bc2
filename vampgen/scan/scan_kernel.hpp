#pragma once
// The kernels of the inner scan, named by what they need of the processor, and the one place that
// chooses among them: the fastest this processor runs, unless one is forced (vampgen --kernel, or
// VAMPGEN_KERNEL), so that one binary runs and tests every kernel.
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vampires::vampgen {

enum class ScanKernel {
  Avx512Vbmi,  // 64 candidates at a time, by byte: x86-64 with AVX-512 F, BW and VBMI
  Avx512,      // 32 candidates at a time: x86-64 with AVX-512 F and BW
  Avx2,        // 32 candidates at a time, by byte: x86-64 with AVX2
  Neon,        // 16 candidates at a time, by byte: AArch64
  Carry,       // a candidate at a time, the decimal carry in the carry flag: any x86-64
  Portable,    // a candidate at a time in plain C++: any processor
};
// Fastest first.
inline constexpr ScanKernel kScanKernels[] = {ScanKernel::Avx512Vbmi, ScanKernel::Avx512,
                                              ScanKernel::Avx2,       ScanKernel::Neon,
                                              ScanKernel::Carry,      ScanKernel::Portable};

// "avx512vbmi", "avx512", "avx2", "neon", "carry", "portable".
std::string_view KernelName(ScanKernel kernel);
std::optional<ScanKernel> KernelNamed(std::string_view name);
// "avx512vbmi, avx512, avx2, neon, carry or portable", for messages.
std::string KernelNames();

// What the kernels need: a build with the x86-64 kernels (cpu_target.hpp), and the processor's
// AVX2, AVX-512 F and BW, and VBMI (a CPUID bit of its own: processors with F and BW may lack it);
// or an AArch64 build, with the NEON kernel.
struct KernelSupport {
  bool x86Kernels = false;
  bool avx2 = false;
  bool avx512 = false;
  bool avx512Vbmi = false;
  bool neonKernel = false;
};
// This build on this processor.
KernelSupport SupportHere();
bool KernelRunsWith(ScanKernel kernel, const KernelSupport& support);
// The fastest kernel that runs with `support`.
ScanKernel FastestKernelWith(const KernelSupport& support);

// Whether this build holds the kernel and this processor runs it.
bool KernelRuns(ScanKernel kernel);
// Why KernelRuns is false, in words: "... needs ...".
std::string WhyKernelCannotRun(ScanKernel kernel);
// The fastest kernel that runs here.
ScanKernel FastestKernel();

// Products too short for the low-group tables (below 12 digits) are scanned a candidate at a time
// whatever the kernel: whether `kernel` steps them with the carry flag (the x86-64 kernels) or in
// plain C++.
bool StepsWithCarryFlag(ScanKernel kernel);

// The kernel a command asks for (`option` first, then `environment`, the value of VAMPGEN_KERNEL;
// either may be absent), or the fastest; an error names a kernel that is unknown or cannot run.
Result<ScanKernel> ChooseKernel(std::optional<std::string_view> option,
                                std::optional<std::string_view> environment);

}  // namespace vampires::vampgen
