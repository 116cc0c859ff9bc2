#pragma once
#include <cstdint>
#include <vector>

#include "common/display.hpp"
#include "frontends/web/cp437_font.hpp"

namespace vampires {

// The page's canvas: 640 x 480, the graphics screen pixel for pixel, or the 80 x 25 text cells of
// 8 x 16 pixels (each row of the 8 x 8 font drawn twice) in the middle 400 rows, black above and
// below, as a VGA monitor shows its 400-line text mode inside the 480-line frame.
inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextTop = (kCanvasHeight - kRows * kCellHeight) / 2;

// Which half of their blink cycles the blinking cells and the cursor are in.
struct BlinkPhase {
  bool cellsShown = true;   // blinking cells show their characters
  bool cursorShown = true;  // the cursor is drawn
  friend bool operator==(BlinkPhase, BlinkPhase) = default;
};

// A PC colour as the canvas stores it: the bytes R, G, B, A in memory order (little-endian).
uint32_t CanvasColour(int pcColour);

// Turns a display into canvas pixels, remembering what it drew so that an unchanged display
// costs one comparison.
class CanvasRenderer {
 public:
  explicit CanvasRenderer(const Cp437Font& font) : font_(font) {}

  // Draws `display` in `phase`; false (and the pixels untouched) when it looks as last time.
  // Only the cells that look different are drawn again; dirtyRows() says which rows changed.
  bool Render(const Display& display, BlinkPhase phase);
  struct RowSpan {
    int first = 0;
    int count = 0;
  };
  // The pixel rows the last Render that returned true changed.
  RowSpan dirtyRows() const { return dirty_; }
  // Draws on the next call even if nothing changed (the font changed, or the page lost the frame).
  void Invalidate() { drawnOnce_ = false; }

  // kCanvasWidth * kCanvasHeight pixels, row by row from the top.
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  void DrawText(const TextScreen& text, BlinkPhase phase, bool everyCell);
  void DrawCell(const TextScreen& text, int column, int row, BlinkPhase phase);
  void DrawGraphics(const Framebuffer& graphics);
  // True when the cursor or a blinking cell makes the phase matter for this screen.
  static bool PhaseMatters(const TextScreen& text);

  const Cp437Font& font_;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kCanvasWidth * kCanvasHeight, 0);
  RowSpan dirty_;
  bool drawnOnce_ = false;
  bool drawnGraphics_ = false;
  BlinkPhase drawnPhase_;
  TextScreen drawnText_;
  std::vector<uint8_t> drawnPixels_;
};

}  // namespace vampires
