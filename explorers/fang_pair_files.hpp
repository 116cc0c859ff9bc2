#pragma once
#include <array>
#include <cstdint>

#include "common/console.hpp"
#include "common/text_file.hpp"

namespace vampires {

// Fang pairs read from a fang-pair file, slots numbered from 1 (slot 0 is never used).
template <int Capacity>
struct FangPairTable {
  static constexpr int kCapacity = Capacity;
  std::array<int32_t, Capacity + 1> firstFangs{};
  std::array<int32_t, Capacity + 1> secondFangs{};
};

inline constexpr int kSixDigitPairsRead = 148;
using SixDigitTable = FangPairTable<200>;

// The eight-digit pairs and their count: the pairs the plot draws, from slot 1 up. Both keep what
// the last completed read left.
struct EightDigitPairs {
  FangPairTable<3500> table;
  int16_t pairCount = 0;
};

// Clears the screen, reads the first 148 pairs of kSixDigitPairsFile (missing numbers read as 0) into
// `table` and pages through them, waiting for a key after each page. A missing file ends the
// program with run-time error 2.
void ReadAndListSixDigitPairs(Console& con, SixDigitTable& table);

// Reads every pair of `file` (bound to kEightDigitPairsFile) into `pairs`. When the file is missing it
// says so over the menu, waits for a key and leaves `pairs` as they were. More pairs than slots
// end the program with the range error.
void ReadEightDigitPairs(Console& con, TextFile& file, EightDigitPairs& pairs);

}  // namespace vampires
