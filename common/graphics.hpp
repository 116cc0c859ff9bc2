#pragma once
#include <cstdint>
#include <string_view>

#include "common/console.hpp"
#include "common/pc_colours.hpp"

namespace vampires {

// The 640 x 480 graphics screen of 16 colours, drawn into the console's framebuffer; the front-end
// shows it while graphics mode is on.
class Graphics {
 public:
  // The one adapter there is: the framebuffer, 640 x 480 with 16 colours.
  static constexpr int16_t kFramebufferDriver = 1;
  static constexpr int16_t kMode640x480x16 = 1;

  // Makes the layer ready; enters no graphics mode.
  explicit Graphics(Console& con) : con_(con) {}

  // The best driver and mode of the display.
  void DetectAdapter(int16_t& driver, int16_t& mode) const;
  // Graphics mode, cleared to black, drawing colour white. `searchPath` names where files the layer
  // loads would come from; this layer loads none. An unknown driver or mode leaves graphics closed,
  // and the first drawing operation then ends the program.
  void Open(int16_t driver, int16_t mode, std::string_view searchPath);
  bool isOpen() const { return con_.display().graphicsMode; }

  // Both end points included, in the drawing colour; pixels off the screen are left out.
  void DrawLine(int x1, int y1, int x2, int y2);
  // The built-in 8 x 8 font, the first character cell's top-left corner at (x, y); only the set
  // pixels of each glyph are drawn, in the drawing colour.
  void WriteTextAt(int x, int y, std::string_view text);
  // The pixel takes `colour`; off the screen nothing changes. (Inline: a plot sets a hundred
  // thousand of them.)
  void SetPixel(int x, int y, int colour) {
    Framebuffer& fb = Canvas();
    if (Framebuffer::OnScreen(x, y)) fb.At(x, y) = static_cast<uint8_t>(colour & 15);
  }
  int drawingColour() const { return colour_; }

  // Back to the text screen as it was before graphics were opened.
  void Close();

 private:
  Framebuffer& Canvas() {
    if (!isOpen()) [[unlikely]]
      NotOpen();
    return con_.display().graphics;
  }
  [[noreturn, gnu::cold]] void NotOpen();
  void Plot(Framebuffer& fb, int x, int y) {
    if (Framebuffer::OnScreen(x, y)) fb.At(x, y) = static_cast<uint8_t>(colour_);
  }

  Console& con_;
  int colour_ = kWhite;
};

}  // namespace vampires
