#include "vampgen/scan/low_group_scan.hpp"

#include <algorithm>
#include <stdexcept>

#include "vampgen/scan/low_group_scan_avx512.hpp"
#include "vampgen/scan/low_group_scan_carry.hpp"
#include "vampgen/scan/low_group_scan_portable.hpp"

namespace vampires::vampgen {

std::unique_ptr<WindowKernel> MakeWindowKernel(ScanKernel kernel, int groups) {
  if (!KernelRuns(kernel)) throw std::logic_error(WhyKernelCannotRun(kernel));
  switch (kernel) {
    case ScanKernel::kAvx512: return MakeAvx512WindowKernel(groups);
    case ScanKernel::kCarry: return MakeCarryWindowKernel(groups);
    case ScanKernel::kPortable: break;
  }
  return MakePortableWindowKernel(groups);
}

LowGroupScan::LowGroupScan(int digits, ScanKernel kernel)
    : groups_(QGroupsOf(digits)), kernel_(MakeWindowKernel(kernel, groups_)) {}

void LowGroupScan::SetResidue(std::uint32_t residue) { kernel_->SetResidue(residue); }

std::span<const std::uint64_t> LowGroupScan::Matches(std::uint64_t a, std::uint64_t start,
                                                     std::uint64_t count) {
  matches_.clear();
  MatchWindows(a, start, count);
  return matches_;
}

void LowGroupScan::MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count) {
  const GroupSignatureTable& signatures = GroupSignatures();
  // The product as its low group, q's groups and U (four digits) against the fangs as `groups_`
  // groups each: at 18 digits (three groups) the product has four padding zeros fewer.
  Signature fangA =
      static_cast<Signature>(signatures[a % kGroup] + signatures[a / kGroup % kGroup]);
  if (groups_ == 3) {
    fangA = static_cast<Signature>(fangA + signatures[a / kGroup / kGroup] -
                                   4 * std::uint32_t{kDigitWeight[0]});
  }
  const std::uint64_t windowWidth = WindowWidth(groups_);
  const std::uint64_t windowProducts = windowWidth * kGroup;  // the products of one U
  kernel_->StartFang(a);
  std::uint64_t above = 0;  // U = floor(q / windowWidth) of the current window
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
    std::uint32_t fangB = signatures[bh % kGroup];
    if (groups_ == 3) fangB += signatures[bh / kGroup];
    const auto target = static_cast<Signature>(fangA + fangB - signatures[above]);
    kernel_->Scan({a, b, n, RowIndexOf(bl), above * windowWidth, target, groups_}, matches_);
    b += 9 * std::uint64_t{n};
    left -= n;
  }
}

}  // namespace vampires::vampgen
