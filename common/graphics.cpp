#include "common/graphics.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/exit_status.hpp"
#include "common/font8x8.hpp"

namespace vampires {

void Graphics::DetectAdapter(int16_t& driver, int16_t& mode) const {
  driver = kFramebufferDriver;
  mode = kMode640x480x16;
}

void Graphics::Open(int16_t driver, int16_t mode, std::string_view) {
  if (driver != kFramebufferDriver || mode != kMode640x480x16) return;
  Display& display = con_.display();
  std::fill(display.graphics.pixels.begin(), display.graphics.pixels.end(), uint8_t{0});
  display.graphics.texts.clear();
  display.graphics.lines.clear();
  colour_ = kWhite;
  display.graphicsMode = true;
}

void Graphics::Close() { con_.display().graphicsMode = false; }

void Graphics::NotOpen() {
  // Drawing with graphics closed: say so on the text screen and end, as a failed open would.
  con_.WriteText("Graphics error: graphics not opened");
  con_.WriteLineEnd();
  con_.EndProgram(kStatusGraphicsNotOpen);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  Framebuffer& fb = Canvas();
  fb.lines.push_back(PlacedLine{x1, y1, x2, y2});
  // Drawn from the same end whichever way it is given, so a line is the same pixels both ways.
  if (std::pair(x2, y2) < std::pair(x1, y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Bresenham: every step moves one pixel along the longer axis, so both ends are set.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Plot(fb, x1, y1);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

void Graphics::WriteTextAt(int x, int y, std::string_view text) {
  Framebuffer& fb = Canvas();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphOf(text[i]);
    const int left = x + 8 * static_cast<int>(i);
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (glyph[row] & (0x80 >> column)) Plot(fb, left + column, y + row);
  }
  fb.texts.push_back(PlacedText{x, y, static_cast<uint8_t>(colour_), std::string(text)});
}

}  // namespace vampires
