#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_file.hpp"

namespace vampires {

// Separators between the numbers of a data file: every code from 0 to 32 except 26, which ends
// the data.
constexpr bool IsSeparator(int c) { return c >= 0 && c <= 32 && c != TextFile::kEndOfData; }

namespace read_integer_detail {

// The rule byte by byte, for whatever the in-place scans below leave: a number that runs to the
// end of the buffer, a malformed or oversized one, the end of the file.
int32_t ReadIntegerByBytes(TextFile& file);
bool NoNumberLeftByBytes(TextFile& file);

// Skips the separators at the front of `bytes`, counting its line feeds; returns where they end.
inline std::size_t SeparatorsAhead(std::string_view bytes, long& lineFeeds) {
  std::size_t i = 0;
  while (i < bytes.size() && IsSeparator(static_cast<unsigned char>(bytes[i]))) {
    lineFeeds += bytes[i] == '\n';
    ++i;
  }
  return i;
}

}  // namespace read_integer_detail

// The number reading rule of the fang-pair files: skips separators; at the end of the data (the
// end of the file or a code 26, which stays unread) the number is 0. Otherwise the characters up
// to the next separator, code 26 or end form the number, a decimal signed 32-bit integer with an
// optional sign; any other text stops the program with run-time error 106.
inline int32_t ReadInteger(TextFile& file);

// The common case of ReadInteger, scanned in place in the read-ahead bytes: skips separators, then
// reads a well-formed number that a separator or code 26 ends within the buffer, and returns true.
// Anything else (the end of the data, a number running to the end of the buffer, a malformed or
// oversized one) returns false with only the separators consumed; ReadInteger then settles it,
// failing where it must. Inline: a data file is hundreds of thousands of numbers, and a call and a
// buffer test per character would cost more than the numbers themselves.
inline bool TryReadInteger(TextFile& file, int32_t& value) {
  const std::string_view bytes = file.Buffered();
  long lineFeeds = 0;
  const std::size_t start = read_integer_detail::SeparatorsAhead(bytes, lineFeeds);
  std::size_t i = start;
  if (i < bytes.size()) {
    bool negative = false;
    if (bytes[i] == '-' || bytes[i] == '+') {
      negative = bytes[i] == '-';
      ++i;
    }
    // Ten digits hold every 32-bit value; a longer number is left to be judged the slow way.
    const std::size_t digitsEnd = i + 10 < bytes.size() ? i + 10 : bytes.size();
    const std::size_t firstDigit = i;
    uint64_t magnitude = 0;
    for (; i < digitsEnd; ++i) {
      const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned{'0'};
      if (digit > 9) break;
      magnitude = magnitude * 10 + digit;
    }
    // A separator or code 26 (every code up to 32) must end the number here; it stays unread.
    constexpr uint64_t kLimit = uint64_t{1} << 31;
    if (i > firstDigit && i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= 32 &&
        magnitude <= kLimit - (negative ? 0 : 1)) {
      file.Consume(i, lineFeeds);
      value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                       : static_cast<int32_t>(magnitude);
      return true;
    }
  }
  file.Consume(start, lineFeeds);
  return false;
}

inline int32_t ReadInteger(TextFile& file) {
  int32_t value = 0;
  if (TryReadInteger(file, value)) return value;
  return read_integer_detail::ReadIntegerByBytes(file);
}

// Skips separators, then tests for the end of the data: true when no number is left to read.
inline bool NoNumberLeft(TextFile& file) {
  namespace detail = read_integer_detail;
  const std::string_view bytes = file.Buffered();
  long lineFeeds = 0;
  const std::size_t start = detail::SeparatorsAhead(bytes, lineFeeds);
  file.Consume(start, lineFeeds);
  if (start < bytes.size()) return bytes[start] == TextFile::kEndOfData;
  return detail::NoNumberLeftByBytes(file);
}

}  // namespace vampires
