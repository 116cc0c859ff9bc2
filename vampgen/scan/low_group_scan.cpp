#include "vampgen/scan/low_group_scan.hpp"

#include <algorithm>
#include <stdexcept>

#include "vampgen/scan/low_group_scan_avx2.hpp"
#include "vampgen/scan/low_group_scan_avx512.hpp"
#include "vampgen/scan/low_group_scan_carry.hpp"
#include "vampgen/scan/low_group_scan_neon.hpp"
#include "vampgen/scan/low_group_scan_portable.hpp"
#include "vampgen/scan/low_group_scan_vbmi.hpp"

namespace vampires::vampgen {

std::unique_ptr<WindowKernel> MakeWindowKernel(ScanKernel kernel, int groups) {
  if (!KernelRuns(kernel)) throw std::logic_error(WhyKernelCannotRun(kernel));
  switch (kernel) {
    case ScanKernel::Avx512Vbmi: return MakeVbmiWindowKernel(groups);
    case ScanKernel::Avx512: return MakeAvx512WindowKernel(groups);
    case ScanKernel::Avx2: return MakeAvx2WindowKernel(groups);
    case ScanKernel::Neon: return MakeNeonWindowKernel(groups);
    case ScanKernel::Carry: return MakeCarryWindowKernel(groups);
    case ScanKernel::Portable: break;
  }
  return MakePortableWindowKernel(groups);
}

LowGroupScan::LowGroupScan(int digits, ScanKernel kernel)
    : groups_(QGroupsOf(digits)),
      kernel_(MakeWindowKernel(kernel, groups_)),
      signatures_(&GroupSignatures(kernel_->Sums())) {}

void LowGroupScan::SetResidue(std::uint32_t residue) { kernel_->SetResidue(residue); }

std::span<const std::uint64_t> LowGroupScan::Matches(std::uint64_t a, std::uint64_t start,
                                                     std::uint64_t count) {
  matches_.clear();
  MatchWindows(a, start, count);
  return matches_;
}

void LowGroupScan::MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count) {
  const SignatureSums sums = kernel_->Sums();
  const bool wholeRuns = kernel_->TakesWholeRuns();
  const GroupSignatureTable& signatures = *signatures_;
  // The product as its low group, q's groups and U (four digits) against the fangs as `groups_`
  // groups each: at 18 digits (three groups) the product has four padding zeros fewer (the
  // signature of group 0).
  Signature fangA = AddSignatures(sums, signatures[a % kGroup], signatures[a / kGroup % kGroup]);
  if (groups_ == 3) {
    fangA = SubtractSignatures(sums, AddSignatures(sums, fangA, signatures[a / kGroup / kGroup]),
                               signatures[0]);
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
      // (A kernel that takes whole runs finds the changes of U itself.)
      if (!wholeRuns) nextWindowB = ((above + 1) * windowProducts + a - 1) / a;
    }
    const std::uint64_t bl = b % kGroup;
    // Up to the end of U's window and of bl's run (bl + 9 (n - 1) < 10^4), unless the kernel runs
    // past them.
    std::uint64_t n = std::min(left, std::uint64_t{1} << 30);
    if (!wholeRuns) n = std::min({n, (nextWindowB - b + 8) / 9, (kGroup - bl + 8) / 9});
    const Signature target = SubtractSignatures(
        sums, AddSignatures(sums, fangA, HighSignature(signatures, b / kGroup, groups_, sums)),
        signatures[above]);
    kernel_->Scan({a, b, static_cast<std::uint32_t>(n), RowIndexOf(bl), above * windowWidth, target,
                   groups_, sums},
                  matches_);
    b += 9 * n;
    left -= n;
  }
}

}  // namespace vampires::vampgen
