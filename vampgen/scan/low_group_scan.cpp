#include "vampgen/scan/low_group_scan.hpp"

#include <algorithm>
#include <stdexcept>

#include "vampgen/scan/low_group_scan_avx512.hpp"
#include "vampgen/scan/low_group_scan_carry.hpp"
#include "vampgen/scan/low_group_scan_portable.hpp"

namespace vampires::vampgen {

std::unique_ptr<WindowKernel> MakeWindowKernel(ScanKernel kernel) {
  if (!KernelRuns(kernel)) throw std::logic_error(WhyKernelCannotRun(kernel));
  switch (kernel) {
    case ScanKernel::kAvx512: return MakeAvx512WindowKernel();
    case ScanKernel::kCarry: return MakeCarryWindowKernel();
    case ScanKernel::kPortable: break;
  }
  return MakePortableWindowKernel();
}

LowGroupScan::LowGroupScan(ScanKernel kernel) : kernel_(MakeWindowKernel(kernel)) {}

void LowGroupScan::SetResidue(std::uint32_t residue) { kernel_->SetResidue(residue); }

std::span<const std::uint64_t> LowGroupScan::Matches(std::uint64_t a, std::uint64_t start,
                                                     std::uint64_t count) {
  matches_.clear();
  MatchWindows(a, start, count);
  return matches_;
}

void LowGroupScan::MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count) {
  const GroupSignatureTable& signatures = GroupSignatures();
  const auto fangA = static_cast<Signature>(signatures[a % kGroup] + signatures[a / kGroup]);
  const std::uint64_t windowProducts = kWindowWidth * kGroup;  // 10^12: the products of one U
  kernel_->StartFang(a);
  std::uint64_t above = 0;  // U = floor(q / 10^8) of the current window
  std::uint64_t nextWindowB = 0;
  std::uint64_t b = start;
  std::uint64_t left = count;
  while (left > 0) {
    if (b >= nextWindowB) {
      above = a * b / windowProducts;
      nextWindowB = ((above + 1) * windowProducts + a - 1) / a;
    }
    const std::uint64_t bh = b / kGroup;
    const std::uint64_t bl = b % kGroup;
    // Up to the end of bl's run (bl + 9 (n - 1) < 10^4) and of U's window.
    const auto n = static_cast<std::uint32_t>(
        std::min({left, (kGroup - bl + 8) / 9, (nextWindowB - b + 8) / 9}));
    // The product as 16 digits (its low group, q's two and U) against the fangs as 8 digits each.
    const auto target = static_cast<Signature>(fangA + signatures[bh] - signatures[above]);
    kernel_->Scan({a, b, n, RowIndexOf(bl), above * kWindowWidth, target}, matches_);
    b += 9 * std::uint64_t{n};
    left -= n;
  }
}

}  // namespace vampires::vampgen
