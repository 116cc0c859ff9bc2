/*
 * Builds two signature tables once, on first use, in function-local statics that later calls
 * share, and works out how many of a window's candidates must be matched singly before vectors can
 * start.
 */
#include "vampgen/scan/low_group_scan_digits.hpp"

#include <algorithm>
#include <memory>

namespace vampires::vampgen {

const RowSignatureBytes& RowSignatureBytesOf() {
  static const RowSignatureBytes bytes = [] {
    RowSignatureBytes t;
    const GroupSignatureTable& signatures = GroupSignatures(kDigitSums);
    for (std::uint32_t bl = 0; bl < kGroup; ++bl) {
      t.low[RowIndexOf(bl)] = static_cast<std::uint8_t>(signatures[bl] & 0xff);
      t.high[RowIndexOf(bl)] = static_cast<std::uint8_t>(signatures[bl] >> 8);
    }
    return t;
  }();
  return bytes;
}

const FiveDigitSignatureBytes& FiveDigitSignatureBytesOf() {
  static const auto bytes = [] {
    auto t = std::make_unique<FiveDigitSignatureBytes>();
    const GroupSignatureTable& signatures = GroupSignatures(kDigitSums);
    for (std::uint32_t value = 0; value < 10 * kGroup; ++value) {
      // The upper four digits use the group table and the last adds its weight: 12345 is
      // signatures[1234] plus the weight of 5.
      const Signature signature =
          AddSignatures(kDigitSums, signatures[value / 10], kDigitWeight[value % 10]);
      t->low[value] = static_cast<std::uint8_t>(signature & 0xff);
      t->high[value] = static_cast<std::uint8_t>(signature >> 8);
    }
    return t;
  }();
  return *bytes;
}

VectorStart VectorStartOf(const Window& w) {
  const std::uint64_t ah = w.a / kGroup;
  const std::uint64_t firstLinear = ah * w.firstB + w.a % kGroup * (w.firstB / kGroup);
  // The shortfall in steps of 9ah, rounded up: 100 short with ah = 5 gives (100 + 44) / 45 = 3,
  // leaving linear at 35.
  const std::uint32_t direct = firstLinear >= w.base
                                   ? 0
                                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                         w.count, (w.base - firstLinear + 9 * ah - 1) / (9 * ah)));
  // If direct was capped at count, this may wrap below zero, so compare direct with count before
  // using linear.
  return {direct, firstLinear + 9 * ah * direct - w.base};
}

}  // namespace vampires::vampgen
