#pragma once
#include <cstdint>

#include "common/font8x8.hpp"

namespace vampires {

// The 8 x 8 glyphs of all 256 bytes of code page 437, as the web page draws the text screen.
// Printable ASCII is the project's own font; the shades, blocks and box-drawing lines are drawn
// here so that neighbouring cells join; the remaining glyphs (accented letters, Greek, symbols,
// the control-code pictures) start blank and are filled in by the page from a system font.
class Cp437Font {
 public:
  Cp437Font();

  const Glyph& operator[](uint8_t byte) const { return glyphs_[byte]; }
  void Set(uint8_t byte, const Glyph& glyph) { glyphs_[byte] = glyph; }
  // True for the bytes this class draws itself (the page leaves them alone).
  static bool Drawn(uint8_t byte);

 private:
  Glyph glyphs_[256]{};
};

}  // namespace vampires
