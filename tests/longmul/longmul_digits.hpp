#pragma once
// Test helpers for longmul18: numbers written as text, and an independent 128-bit check.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "longmul/digit_arithmetic.hpp"

namespace vampires::testing {

using Wide = unsigned __int128;

// "000000000000000025" -> digits at positions 1 to 18.
inline Digits18 Digits(std::string_view text) {
  Digits18 d{};
  EXPECT_EQ(text.size(), 18u) << text;
  for (std::size_t i = 1; i <= 18 && i <= text.size(); ++i)
    d[i] = static_cast<int16_t>(text[i - 1] - '0');
  return d;
}

template <std::size_t N>
std::string Text(const std::array<int16_t, N>& d) {
  std::string s;
  for (std::size_t i = 1; i < N; ++i) s += static_cast<char>('0' + d[i]);
  return s;
}

inline Wide Value(std::string_view text) {
  Wide v = 0;
  for (char c : text) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// `v` as `width` decimal digits with leading zeros.
inline std::string Padded(Wide v, int width) {
  std::string s(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  return s;
}

inline std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace vampires::testing
