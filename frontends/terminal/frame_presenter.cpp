#include "frontends/terminal/frame_presenter.hpp"

#include "frontends/terminal/escape_sequences.hpp"
#include "frontends/terminal/too_small_message.hpp"

namespace vampires {

void FramePresenter::Invalidate() {
  renderer_.Invalidate();
  graphicsShown_ = false;
  messageShown_ = false;
}

void FramePresenter::Present(const Display& display, const TerminalGeometry& geometry,
                             std::string& out) {
  if (TooSmall(geometry)) {
    if (messageShown_) return;
    if (graphicsOnScreen_) out += GraphicsLeaveSequence(means_);
    graphicsOnScreen_ = false;
    AppendTooSmallMessage(geometry.columns, geometry.rows, out);
    messageShown_ = true;
    renderer_.Invalidate();
    graphicsShown_ = false;
    return;
  }
  messageShown_ = false;
  if (display.graphicsMode) {
    if (!graphicsShown_ || display.graphics != lastGraphics_) {
      out += esc::kHideCursor;
      TerminalGeometry limited = geometry;
      if (means_ == GraphicsMeans::Sixel) {
        limited.imageWidthLimit = sixelWidthLimit_;
        limited.imageHeightLimit = sixelHeightLimit_;
      }
      EncodeGraphicsFrame(display.graphics, means_, limited, out, colours_);
      lastGraphics_ = display.graphics;
      graphicsShown_ = true;
      graphicsOnScreen_ = true;
    }
    renderer_.Invalidate();  // back in text mode, every cell is drawn again
    return;
  }
  // Kitty images sit above the text, even after a resize or a message cleared the screen.
  if (graphicsOnScreen_) out += GraphicsLeaveSequence(means_);
  graphicsOnScreen_ = false;
  graphicsShown_ = false;
  // A window reported larger than any real one is taken as the most a plot fills (CappedGeometry).
  const TerminalGeometry capped = CappedGeometry(geometry);
  renderer_.SetWindow(capped.columns, capped.rows);
  renderer_.Render(display.text, out);
}

}  // namespace vampires
