#include "vampgen/scan/scan_kernel.hpp"

#include <atomic>
#include <stdexcept>

#include "vampgen/scan/cpu_target.hpp"

namespace vampires::vampgen {
namespace {

bool ProcessorHasAvx512() {
#ifdef VAMPGEN_X86_KERNELS
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

std::atomic<int> forced{-1};  // a ScanKernel, or -1: none forced

}  // namespace

std::string_view KernelName(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx512: return "avx512";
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
  return std::string(KernelName(ScanKernel::kAvx512)) + ", " +
         std::string(KernelName(ScanKernel::kCarry)) + " or " +
         std::string(KernelName(ScanKernel::kPortable));
}

bool KernelRuns(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx512: return kX86Kernels && ProcessorHasAvx512();
    case ScanKernel::kCarry: return kX86Kernels;
    case ScanKernel::kPortable: return true;
  }
  return false;
}

std::string WhyKernelCannotRun(ScanKernel kernel) {
  if (!kX86Kernels && kernel != ScanKernel::kPortable) {
    return "the " + std::string(KernelName(kernel)) +
           " kernel is built for x86-64 processors only, and this vampgen is not";
  }
  return "the " + std::string(KernelName(kernel)) +
         " kernel needs a processor with AVX-512 (F and BW), and this one has none";
}

ScanKernel FastestKernel() {
  for (const ScanKernel kernel : kScanKernels) {
    if (KernelRuns(kernel)) return kernel;
  }
  return ScanKernel::kPortable;
}

ScanKernel ActiveKernel() {
  const int kernel = forced.load(std::memory_order_relaxed);
  return kernel < 0 ? FastestKernel() : static_cast<ScanKernel>(kernel);
}

void UseKernel(ScanKernel kernel) {
  if (!KernelRuns(kernel)) throw std::logic_error(WhyKernelCannotRun(kernel));
  forced.store(static_cast<int>(kernel), std::memory_order_relaxed);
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
