#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {
namespace {

GroupSignatureTable TableOf(SignatureSums sums) {
  GroupSignatureTable t{};
  for (std::uint32_t group = 0; group < kGroup; ++group) {
    Signature sum = 0;
    std::uint32_t rest = group;
    for (int digit = 0; digit < 4; ++digit) {
      sum = AddSignatures(sums, sum, kDigitWeight[rest % 10]);
      rest /= 10;
    }
    t[group] = sum;
  }
  return t;
}

}  // namespace

const GroupSignatureTable& GroupSignatures(SignatureSums sums) {
  static const GroupSignatureTable sixteenBits = TableOf(SignatureSums::SixteenBits);
  static const GroupSignatureTable twoBytes = TableOf(SignatureSums::TwoBytes);
  return sums == SignatureSums::SixteenBits ? sixteenBits : twoBytes;
}

}  // namespace vampires::vampgen
