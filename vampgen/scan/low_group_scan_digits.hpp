#pragma once
// What the kernels that hold q a decimal digit a byte share (avx2, neon): the digits of a value,
// the digits' signature bytes, bl's signature bytes in a table's order, five-digit values'
// signature bytes in order (for q's top digits at 18 digits), and the window's start.
//
// For a = ah x 10^4 + r and b = bh x 10^4 + bl, q = floor(a x b / 10^4) = ah x b + r x bh +
// floor(r x bl / 10^4). A window's first vector of lanes is its linear term ah x b + r x bh (less
// the base) plus the table's floor(r x bl / 10^4); from one vector to the next, L lanes on, each
// lane's q grows by C = L x 9 x ah + floor(L x 9 x r / 10^4), plus one where the table says that
// the product's low group carries (L x 9 x r mod 10^4 added to it reaches 10^4): a single addition
// a vector, with no division and no look-up but those of the digits' signatures.
#include <array>
#include <cstdint>

#include "vampgen/scan/low_group_window.hpp"

namespace vampires::vampgen {

inline constexpr SignatureSums kDigitSums = SignatureSums::TwoBytes;

// The digits of value, least significant first; the top one takes what is left over. Four digits
// at a time, each split by itself, so that the divisions run side by side.
template <int N>
constexpr std::array<std::uint8_t, N> DigitsOf(std::uint64_t value) {
  static_assert(N % 4 == 0);
  std::array<std::uint8_t, N> digits{};
  for (std::size_t k = 0; k < N; k += 4, value /= kGroup) {
    const bool top = k + 4 == N;
    const std::uint64_t group = top ? value : value % kGroup;
    digits[k] = static_cast<std::uint8_t>(group % 10);
    digits[k + 1] = static_cast<std::uint8_t>(group / 10 % 10);
    digits[k + 2] = static_cast<std::uint8_t>(group / 100 % 10);
    digits[k + 3] = static_cast<std::uint8_t>(top ? group / 1000 : group / 1000 % 10);
  }
  return digits;
}

// x's bytes in a lane, at every length: seven digits and a top byte, which takes what is left
// over (at 18 digits floor(x / 10^7) less a base).
inline constexpr int kLaneDigits = 8;
inline constexpr std::uint64_t kTopUnit = 10000000;  // what the top byte counts: 10^7

// The vectors of `lanes` lanes from one move of the top byte's base to the next at 18 digits: lane
// j of the R-th vector on is candidate lanes (R - 1) + j, whose x is at most
// 9a (lanes R - 1) / 10^4 + 1 past lane 0's at the move (or the first vector's linear term, 10^4
// below it at most), less than 15 x 10^7 while the top byte stays below 16. R is 5 or more for 32
// lanes, 10 or more for 16 (a < 10^9).
constexpr std::uint32_t VectorsBetweenMoves(std::uint64_t a, std::uint64_t lanes) {
  constexpr std::uint64_t kRoom = 15 * kTopUnit - kGroup - 2;
  return static_cast<std::uint32_t>((kRoom * kGroup / (9 * a) + 1) / lanes);
}

// Whether the lanes' offsets made for first fang `before` (0 for none) carry on to `a` by adding
// LaneNines a few times: the first fangs of a residue come in steps of 10^4 (more where some have
// no second fangs or no vectors).
constexpr bool OffsetsCarryOn(std::uint64_t before, std::uint64_t a) {
  return before != 0 && a > before && (a - before) % kGroup == 0 && a - before <= 4 * kGroup;
}

// Lane j's 9j, as three digits (least significant first) of `L` lanes: what each lane's offset
// grows by from a first fang to the next of its residue.
template <std::size_t L>
constexpr std::array<std::array<std::uint8_t, L>, 3> LaneNines() {
  std::array<std::array<std::uint8_t, L>, 3> digits{};
  for (std::size_t lane = 0; lane < L; ++lane) {
    digits[0][lane] = static_cast<std::uint8_t>(9 * lane % 10);
    digits[1][lane] = static_cast<std::uint8_t>(9 * lane / 10 % 10);
    digits[2][lane] = static_cast<std::uint8_t>(9 * lane / 100);
  }
  return digits;
}

// The bytes of the digits' weights, padded to 16 entries: a byte shuffle's table.
struct DigitWeightBytes {
  std::array<std::uint8_t, 16> low{}, high{};
};
constexpr DigitWeightBytes WeightBytes() {
  DigitWeightBytes t;
  for (std::size_t digit = 0; digit < 10; ++digit) {
    t.low[digit] = static_cast<std::uint8_t>(kDigitWeight[digit] & 0xff);
    t.high[digit] = static_cast<std::uint8_t>(kDigitWeight[digit] >> 8);
  }
  return t;
}

// bl's signature bytes (two-byte sums) at each bl's place in a table (RowIndexOf).
struct RowSignatureBytes {
  std::array<std::uint8_t, kTableLength> low{}, high{};
};
const RowSignatureBytes& RowSignatureBytesOf();

// The signature bytes of every value of five digits (leading zeros counted), in order and padded
// by sixteen, so that those of sixteen values in a row, from any on, are one load: x's digits from
// the eighth on at 18 digits.
struct FiveDigitSignatureBytes {
  std::array<std::uint8_t, 10 * kGroup + 16> low{}, high{};
};
const FiveDigitSignatureBytes& FiveDigitSignatureBytesOf();

// Where a window's vectors start: its candidates before `direct` go one by one, since their linear
// term is still below the base (only just past a change of U); `linear`, that of candidate
// `direct`, less the base.
struct VectorStart {
  std::uint32_t direct = 0;
  std::uint64_t linear = 0;
};
VectorStart VectorStartOf(const Window& w);

}  // namespace vampires::vampgen
