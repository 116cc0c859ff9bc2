#pragma once
#include <array>
#include <cstdint>

namespace vampires {

// The graphics layer's built-in 8 x 8 font: printable ASCII, 32 to 126. Row 0 is the top; in each
// row byte, bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, 8>;

inline constexpr int kFirstGlyph = 32;
inline constexpr int kLastGlyph = 126;

// The glyph of `c`; characters outside 32..126 have an empty glyph.
const Glyph& GlyphOf(char c);

}  // namespace vampires
