#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vampires {

inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;

// The 16 standard PC colours as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A text written at a pixel, kept beside its pixels so that a front-end too coarse for the font
// can show it as character cells.
struct PlacedText {
  int x = 0;
  int y = 0;
  uint8_t colour = 15;
  std::string text;
  friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

// A line drawn, both ends included, kept beside its pixels so that a front-end that shrinks the
// picture knows its frame (the plot's axes) and keeps the texts where they stand against it.
struct PlacedLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};

// 640x480 pixels of the 16 colours, one byte a pixel, row by row from the top.
struct Framebuffer {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kGraphicsWidth * kGraphicsHeight, 0);
  std::vector<PlacedText> texts;  // in the order written; cleared with the pixels
  std::vector<PlacedLine> lines;  // the same

  static constexpr bool OnScreen(int x, int y) {
    return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight;
  }
  uint8_t At(int x, int y) const { return pixels[y * kGraphicsWidth + x]; }
  uint8_t& At(int x, int y) { return pixels[y * kGraphicsWidth + x]; }
  friend bool operator==(const Framebuffer&, const Framebuffer&) = default;
};

}  // namespace vampires
