#pragma once
// Digit signatures of four-digit groups, the test at the heart of the fang search.
#include <array>
#include <cstdint>

namespace vampires::vampgen {

// The digit multiset of a group (leading zeros counted) as a sum of per-digit weights, modulo
// 2^16: sums of these agree for equal multisets, and for unequal ones about once in 65536, so
// every match is confirmed by counting digits. Two-byte entries keep the table in L1 cache.
using Signature = std::uint16_t;
inline constexpr Signature kDigitWeight[10] = {0x3a1d, 0x9b47, 0x1c35, 0xe4a9, 0x5f63,
                                               0x2d8b, 0xc6f1, 0x8e27, 0x47d5, 0xb36f};

inline constexpr std::uint32_t kGroup = 10000;  // one group of four digits

// Every four-digit group 0..9999.
using GroupSignatureTable = std::array<Signature, kGroup>;
const GroupSignatureTable& GroupSignatures();

}  // namespace vampires::vampgen
