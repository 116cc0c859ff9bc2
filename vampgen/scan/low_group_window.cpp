#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

const std::vector<Signature>& RowSignatures() {
  static const std::vector<Signature> table = [] {
    std::vector<Signature> t(kTableLength);
    for (std::uint32_t bl = 0; bl < kGroup; ++bl) t[RowIndexOf(bl)] = GroupSignatures()[bl];
    return t;
  }();
  return table;
}

void MatchDirectly(std::uint64_t a, std::uint64_t start, std::uint32_t count,
                   std::vector<std::uint64_t>& matches) {
  const GroupSignatureTable& signatures = GroupSignatures();
  const auto fangA = static_cast<Signature>(signatures[a % kGroup] + signatures[a / kGroup]);
  for (std::uint64_t b = start, end = start + 9 * std::uint64_t{count}; b != end; b += 9) {
    std::uint32_t sum = 0;
    for (std::uint64_t rest = a * b, k = 0; k < 4; ++k, rest /= kGroup)
      sum += signatures[rest % kGroup];
    if (static_cast<Signature>(sum) ==
        static_cast<Signature>(fangA + signatures[b % kGroup] + signatures[b / kGroup])) {
      matches.push_back(b);
    }
  }
}

}  // namespace vampires::vampgen
