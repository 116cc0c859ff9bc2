#include "vampgen/scan/scan_kernel.hpp"

#include "vampgen/scan/cpu_target.hpp"

namespace vampires::vampgen {

std::string_view KernelName(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::Avx512Vbmi: return "avx512vbmi";
    case ScanKernel::Avx512: return "avx512";
    case ScanKernel::Avx2: return "avx2";
    case ScanKernel::Neon: return "neon";
    case ScanKernel::Carry: return "carry";
    case ScanKernel::Portable: return "portable";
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
    if (!names.empty()) names += kernel == ScanKernel::Portable ? " or " : ", ";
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
    case ScanKernel::Avx512Vbmi: return support.x86Kernels && support.avx512 && support.avx512Vbmi;
    case ScanKernel::Avx512: return support.x86Kernels && support.avx512;
    case ScanKernel::Avx2: return support.x86Kernels && support.avx2;
    case ScanKernel::Neon: return support.neonKernel;
    case ScanKernel::Carry: return support.x86Kernels;
    case ScanKernel::Portable: return true;
  }
  return false;
}

ScanKernel FastestKernelWith(const KernelSupport& support) {
  for (const ScanKernel kernel : kScanKernels) {
    if (KernelRunsWith(kernel, support)) return kernel;
  }
  return ScanKernel::Portable;
}

bool KernelRuns(ScanKernel kernel) {
  static const KernelSupport here = SupportHere();
  return KernelRunsWith(kernel, here);
}

std::string WhyKernelCannotRun(ScanKernel kernel) {
  if (kernel == ScanKernel::Neon) {
    return "the neon kernel is built for AArch64 processors only, and this vampgen is not";
  }
  if (!kX86Kernels && kernel != ScanKernel::Portable) {
    return "the " + std::string(KernelName(kernel)) +
           " kernel is built for x86-64 processors only, and this vampgen is not";
  }
  if (kernel == ScanKernel::Avx512Vbmi) {
    return "the avx512vbmi kernel needs a processor with AVX-512 F, BW and VBMI, and this one "
           "lacks some of them";
  }
  if (kernel == ScanKernel::Avx2) {
    return "the avx2 kernel needs a processor with AVX2, and this one has none";
  }
  return "the " + std::string(KernelName(kernel)) +
         " kernel needs a processor with AVX-512 (F and BW), and this one has none";
}

bool StepsWithCarryFlag(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::Avx512Vbmi:
    case ScanKernel::Avx512:
    case ScanKernel::Avx2:
    case ScanKernel::Carry: return kX86Kernels;
    case ScanKernel::Neon:
    case ScanKernel::Portable: return false;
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
