#include "vampgen/scan/scan_kernel.hpp"

#include "vampgen/scan/cpu_target.hpp"

namespace vampires::vampgen {

std::string_view KernelName(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx512Vbmi: return "avx512vbmi";
    case ScanKernel::kAvx512: return "avx512";
    case ScanKernel::kAvx2: return "avx2";
    case ScanKernel::kNeon: return "neon";
    case ScanKernel::kCarry: return "carry";
    case ScanKernel::kPortable: return "portable";
  }
  return "?";
}

std::optional<ScanKernel> KernelNamed(std::string_view name) {
  for (const ScanKernel kernel : kScanKernels) {
    if (KernelName(kernel) == name) return kernel;
  }
  return std::nullopt;
}

std::string KernelNames() {
  std::string names;
  for (const ScanKernel kernel : kScanKernels) {
    if (!names.empty()) names += kernel == ScanKernel::kPortable ? " or " : ", ";
    names += KernelName(kernel);
  }
  return names;
}

KernelSupport SupportHere() {
  KernelSupport support;
#ifdef VAMPGEN_X86_KERNELS
  support.x86Kernels = true;
  support.avx2 = __builtin_cpu_supports("avx2");
  support.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  support.avx512Vbmi = __builtin_cpu_supports("avx512vbmi");
#endif
  support.neonKernel = kNeonKernel;
  return support;
}

bool KernelRunsWith(ScanKernel kernel, const KernelSupport& support) {
  switch (kernel) {
    case ScanKernel::kAvx512Vbmi: return support.x86Kernels && support.avx512 && support.avx512Vbmi;
    case ScanKernel::kAvx512: return support.x86Kernels && support.avx512;
    case ScanKernel::kAvx2: return support.x86Kernels && support.avx2;
    case ScanKernel::kNeon: return support.neonKernel;
    case ScanKernel::kCarry: return support.x86Kernels;
    case ScanKernel::kPortable: return true;
  }
  return false;
}

ScanKernel FastestKernelWith(const KernelSupport& support) {
  for (const ScanKernel kernel : kScanKernels) {
    if (KernelRunsWith(kernel, support)) return kernel;
  }
  return ScanKernel::kPortable;
}

bool KernelRuns(ScanKernel kernel) {
  static const KernelSupport here = SupportHere();
  return KernelRunsWith(kernel, here);
}

std::string WhyKernelCannotRun(ScanKernel kernel) {
  if (kernel == ScanKernel::kNeon) {
    return "the neon kernel is built for AArch64 processors only, and this vampgen is not";
  }
  if (!kX86Kernels && kernel != ScanKernel::kPortable) {
    return "the " + std::string(KernelName(kernel)) +
           " kernel is built for x86-64 processors only, and this vampgen is not";
  }
  if (kernel == ScanKernel::kAvx512Vbmi) {
    return "the avx512vbmi kernel needs a processor with AVX-512 F, BW and VBMI, and this one "
           "lacks some of them";
  }
  if (kernel == ScanKernel::kAvx2) {
    return "the avx2 kernel needs a processor with AVX2, and this one has none";
  }
  return "the " + std::string(KernelName(kernel)) +
         " kernel needs a processor with AVX-512 (F and BW), and this one has none";
}

bool StepsWithCarryFlag(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx512Vbmi:
    case ScanKernel::kAvx512:
    case ScanKernel::kAvx2:
    case ScanKernel::kCarry: return kX86Kernels;
    case ScanKernel::kNeon:
    case ScanKernel::kPortable: return false;
  }
  return false;
}

ScanKernel FastestKernel() {
  static const ScanKernel fastest = FastestKernelWith(SupportHere());
  return fastest;
}

Result<ScanKernel> ChooseKernel(std::optional<std::string_view> option,
                                std::optional<std::string_view> environment) {
  const std::optional<std::string_view> asked = option ? option : environment;
  if (!asked) return FastestKernel();
  const std::string where = option ? "--kernel" : "VAMPGEN_KERNEL";
  const std::optional<ScanKernel> kernel = KernelNamed(*asked);
  if (!kernel) {
    return Error{where + " must name a kernel, " + KernelNames() + ": '" + std::string(*asked) +
                 "'"};
  }
  if (!KernelRuns(*kernel)) return Error{where + ": " + WhyKernelCannotRun(*kernel)};
  return *kernel;
}

}  // namespace vampires::vampgen
