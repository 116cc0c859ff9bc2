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

// How signatures add up: as one 16-bit sum, or as two independent 8-bit sums of the weights' low
// and high bytes (no carry from one byte into the other), which a kernel can look up a byte at a
// time. Equal multisets agree under either; a kernel keeps to one throughout.
enum class SignatureSums { SixteenBits, TwoBytes };

constexpr Signature AddSignatures(SignatureSums sums, Signature x, Signature y) {
  if (sums == SignatureSums::SixteenBits) return static_cast<Signature>(x + y);
  return static_cast<Signature>(((x + y) & 0xff) | ((x >> 8) + (y >> 8)) << 8);
}
constexpr Signature SubtractSignatures(SignatureSums sums, Signature x, Signature y) {
  if (sums == SignatureSums::SixteenBits) return static_cast<Signature>(x - y);
  return static_cast<Signature>(((x - y) & 0xff) | ((x >> 8) - (y >> 8)) << 8);
}

// Every four-digit group 0..9999.
using GroupSignatureTable = std::array<Signature, kGroup>;
const GroupSignatureTable& GroupSignatures(SignatureSums sums = SignatureSums::SixteenBits);

}  // namespace vampires::vampgen
