#pragma once
// The inner scan of the search from twelve digits on: the first fangs a that share their low four
// digits r = a mod 10000, each against its run of second fangs b = start, start + 9, ...
//
// The product's low group, (r x bl) mod 10^4 for b's low group bl, and whether it carries when the
// product grows by a fixed multiple of a depend on r and bl alone, so one table per r holds them
// (with bl's signature subtracted). The loop keeps only q = floor(a x b / 10^4) as two four-digit
// groups (three at 18 digits) and steps them, the carry coming from the table. q's digits above
// those, U, change rarely (every thousand candidates or more): they stay fixed through a window of
// candidates and enter the signature once per window, so a candidate costs two look-ups at 12, 14
// and 16 digits alike, three at 18. The loop over a window is the kernel's (low_group_scan_vbmi,
// which takes a first fang's whole run as one window, low_group_scan_avx512, low_group_scan_avx2,
// low_group_scan_neon, low_group_scan_carry, low_group_scan_portable).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vampgen/scan/low_group_window.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {

// The kernel's loop over windows with q's `groups` (QGroupsOf); `kernel` must be one that runs
// here (KernelRuns).
std::unique_ptr<WindowKernel> MakeWindowKernel(ScanKernel kernel, int groups);

class LowGroupScan {
 public:
  // For products of `digits` digits (12 to 18); `kernel` must be one that runs here (KernelRuns).
  LowGroupScan(int digits, ScanKernel kernel);

  // Builds the table for the first fangs a = residue (mod 10^4).
  void SetResidue(std::uint32_t residue);

  // The b = start + 9k (k < count) whose digits, by signature, with a's might rearrange a x b's:
  // every true pair among them, and about one in 65536 of the rest, to be confirmed. a must be of
  // the residue set, a and b of digits / 2 digits. Valid until the next call.
  std::span<const std::uint64_t> Matches(std::uint64_t a, std::uint64_t start, std::uint64_t count);

 private:
  // Cuts the candidates into windows for the kernel.
  void MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count);

  int groups_;  // QGroupsOf(digits)
  std::unique_ptr<WindowKernel> kernel_;
  const GroupSignatureTable* signatures_;  // in the kernel's sums
  std::vector<std::uint64_t> matches_;
};

}  // namespace vampires::vampgen
