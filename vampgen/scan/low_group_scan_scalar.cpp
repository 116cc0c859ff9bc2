#include "vampgen/scan/low_group_scan_scalar.hpp"

namespace vampires::vampgen {

void BuildScalarRows(std::uint32_t residue, std::uint32_t* rows) {
  const GroupSignatureTable& signatures = GroupSignatures();
  const std::uint32_t stepOfTwo =
      18 * residue % kGroup;                             // the low group's growth two candidates on
  const std::uint32_t stepOfRow = 9 * residue % kGroup;  // from bl to bl + 9
  // Row by row, bl = m, m + 9, ..., so that the entries are written in order.
  for (std::uint32_t m = 0; m < 9; ++m) {
    std::uint32_t* row = rows + RowIndexOf(m);
    std::uint32_t low = m * residue % kGroup;  // (r x bl) mod 10^4
    for (std::uint32_t bl = m; bl < kGroup; bl += 9) {
      const auto lowSignature = static_cast<Signature>(signatures[low] - signatures[bl]);
      const std::uint32_t noCarry = low + stepOfTwo < kGroup;
      *row++ = lowSignature | noCarry << 16;
      low += stepOfRow;
      if (low >= kGroup) low -= kGroup;
    }
  }
}

}  // namespace vampires::vampgen
