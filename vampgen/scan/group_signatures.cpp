#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {

const GroupSignatureTable& GroupSignatures() {
  static const GroupSignatureTable table = [] {
    GroupSignatureTable t{};
    for (std::uint32_t group = 0; group < kGroup; ++group) {
      std::uint32_t sum = 0;
      std::uint32_t rest = group;
      for (int digit = 0; digit < 4; ++digit) {
        sum += kDigitWeight[rest % 10];
        rest /= 10;
      }
      t[group] = static_cast<Signature>(sum);
    }
    return t;
  }();
  return table;
}

}  // namespace vampires::vampgen
