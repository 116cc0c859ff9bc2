#pragma once
#include <cstdint>

#include "text_file.hpp"

namespace vampires {

// Separators between the numbers of a data file: every code from 0 to 32 except 26, which ends
// the data.
constexpr bool IsSeparator(int c) { return c >= 0 && c <= 32 && c != TextFile::kEndOfData; }

// The number reading rule of the fang-pair files: skips separators; at the end of the data (the
// end of the file or a code 26, which stays unread) the number is 0. Otherwise the characters up
// to the next separator, code 26 or end form the number, a decimal signed 32-bit integer with an
// optional sign; any other text stops the program with run-time error 106.
int32_t ReadInteger(TextFile& file);

// Skips separators, then tests for the end of the data: true when no number is left to read.
bool NoNumberLeft(TextFile& file);

}  // namespace vampires
