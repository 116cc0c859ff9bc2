#pragma once
#include <string>

#include "common/display.hpp"
#include "frontends/terminal/colour_mode.hpp"
#include "frontends/terminal/graphics_output.hpp"
#include "frontends/terminal/screen_renderer.hpp"

namespace vampires {

// What the terminal is sent to show a display: the text screen by difference, a graphics frame
// when the picture changed, the too-small message while the window is smaller than 80 x 25, and
// what each needs when the terminal comes from showing another. Pure: bytes out, no descriptor.
class FramePresenter {
 public:
  FramePresenter(Colours colours, GraphicsMeans means)
      : renderer_(colours), colours_(colours), means_(means) {}

  static bool TooSmall(const TerminalGeometry& geometry) {
    return geometry.columns < kColumns || geometry.rows < kRows;
  }
  void SetMeans(GraphicsMeans means) { means_ = means; }
  // The largest sixel image the terminal shows (a terminal draws nothing of a larger one);
  // kAssumedSixelLimit square until it is told.
  void SetSixelLimit(int width, int height) {
    sixelWidthLimit_ = width;
    sixelHeightLimit_ = height;
  }
  GraphicsMeans means() const { return means_; }

  // Appends to `out` what brings the terminal to `display` in a window of `geometry`; nothing
  // when it shows that already.
  void Present(const Display& display, const TerminalGeometry& geometry, std::string& out);
  // The terminal's contents are unknown (a resize, a resume): the next frame draws everything.
  void Invalidate();

 private:
  ScreenRenderer renderer_;
  Colours colours_;
  GraphicsMeans means_;
  int sixelWidthLimit_ = kAssumedSixelLimit, sixelHeightLimit_ = kAssumedSixelLimit;
  bool messageShown_ = false;
  bool graphicsShown_ = false;     // the terminal shows lastGraphics_, as it was last sent
  bool graphicsOnScreen_ = false;  // a graphics frame may still be on the terminal
  Framebuffer lastGraphics_;
};

}  // namespace vampires
