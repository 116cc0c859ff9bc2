#pragma once
// The one test of what processor-specific code this build holds. The carry-flag, AVX2 and AVX-512
// kernels need x86-64 and a compiler of the GCC family (GCC or Clang: inline assembly, target
// attributes, __builtin_cpu_supports); the NEON kernel needs AArch64, where NEON is always there;
// every other build holds the portable kernel alone. VAMPGEN_PORTABLE_ONLY builds a tree as any
// other processor's would be, to check that the portable path compiles by itself.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VAMPGEN_PORTABLE_ONLY)
#define VAMPGEN_X86_KERNELS 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(VAMPGEN_PORTABLE_ONLY)
#define VAMPGEN_NEON_KERNEL 1
#endif

namespace vampires::vampgen {

#ifdef VAMPGEN_X86_KERNELS
inline constexpr bool kX86Kernels = true;
#else
inline constexpr bool kX86Kernels = false;
#endif
#ifdef VAMPGEN_NEON_KERNEL
inline constexpr bool kNeonKernel = true;
#else
inline constexpr bool kNeonKernel = false;
#endif

}  // namespace vampires::vampgen
