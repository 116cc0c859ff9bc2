/*
 * Paints a text or graphics display into a 32-bit pixel buffer and tells which pixel rows need
 * showing again. Render() compares the display with the copy kept from the last drawing, hands it
 * to DrawGraphics() or DrawText(), then stores the new copy. DrawText() has DrawCell() repaint
 * only the cells that differ, so the copies must match what pixels_ holds. After a switch from
 * graphics to text, or Invalidate(), the whole canvas is painted afresh.
 */
#include "frontends/web/canvas_renderer.hpp"

#include <algorithm>
#include <array>

namespace vampires {

namespace {

constexpr std::array<uint32_t, 16> kCanvasPalette = [] {
  std::array<uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = kPcPalette[i];
    // Swaps red and blue and sets full alpha: 0xAA5500 becomes 0xFF0055AA, stored little-endian as
    // AA 55 00 FF.
    palette[i] = 0xFF000000u | (rgb & 0x0000FF) << 16 | (rgb & 0x00FF00) | (rgb & 0xFF0000) >> 16;
  }
  return palette;
}();

// The cursor's scan lines of the 8-line cell (start and end as the video BIOS takes them) as
// pixel rows of the 16-row cell; none when start lies below end.
struct CursorRows {
  int first = 0;
  int last = -1;
};

CursorRows CursorRowsOf(const TextScreen& text) {
  const int start = text.cursorStart & 0x1F;
  const int end = std::min(text.cursorEnd & 0x1F, 7);
  if (start > end) return {};
  return {start * 2, end * 2 + 1};
}

}  // namespace

uint32_t CanvasColour(int pcColour) { return kCanvasPalette[pcColour & 15]; }

bool CanvasRenderer::PhaseMatters(const TextScreen& text) {
  if (text.CursorVisible()) return true;
  return std::any_of(text.cells.begin(), text.cells.end(),
                     [](const Cell& cell) { return Blinks(cell.attr); });
}

bool CanvasRenderer::Render(const Display& display, BlinkPhase phase) {
  if (display.graphicsMode) {
    if (drawnOnce_ && drawnGraphics_ && drawnPixels_ == display.graphics.pixels) return false;
    DrawGraphics(display.graphics);
    drawnPixels_ = display.graphics.pixels;
    dirty_ = {0, kCanvasHeight};
  } else {
    const bool everyCell = !drawnOnce_ || drawnGraphics_;
    if (!everyCell && drawnText_ == display.text &&
        (drawnPhase_ == phase || !PhaseMatters(display.text)))
      return false;
    // Must come before the copies are replaced, because DrawText() compares against drawnText_ and
    // drawnPhase_.
    DrawText(display.text, phase, everyCell);
    drawnText_ = display.text;
    drawnPhase_ = phase;
  }
  drawnGraphics_ = display.graphicsMode;
  drawnOnce_ = true;
  return true;
}

void CanvasRenderer::DrawGraphics(const Framebuffer& graphics) {
  std::transform(graphics.pixels.begin(), graphics.pixels.end(), pixels_.begin(),
                 [](uint8_t colour) { return kCanvasPalette[colour & 15]; });
}

void CanvasRenderer::DrawText(const TextScreen& text, BlinkPhase phase, bool everyCell) {
  // The bands above pixel row 40 and from row 440 down lie outside the cells, so only this pass
  // clears an earlier graphics picture from them.
  if (everyCell) {
    const uint32_t black = kCanvasPalette[0];
    std::fill(pixels_.begin(), pixels_.begin() + kTextTop * kCanvasWidth, black);
    std::fill(pixels_.begin() + (kTextTop + kRows * kCellHeight) * kCanvasWidth, pixels_.end(),
              black);
  }
  // The cursor's cells, old and new, are drawn again whenever anything about the cursor changed.
  const bool cursorChanged =
      text.cursorColumn != drawnText_.cursorColumn || text.cursorRow != drawnText_.cursorRow ||
      text.cursorStart != drawnText_.cursorStart || text.cursorEnd != drawnText_.cursorEnd ||
      phase.cursorShown != drawnPhase_.cursorShown;
  // A cell that has just stopped blinking is caught by the cell comparison, as its attribute
  // changed.
  const bool blinkTurned = phase.cellsShown != drawnPhase_.cellsShown;
  auto isCursorCell = [](const TextScreen& s, int column, int row) {
    return column == s.cursorColumn && row == s.cursorRow;
  };
  int firstRow = kRows + 1;
  int lastRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = text.At(column, row);
      const bool redraw =
          everyCell || cell != drawnText_.At(column, row) || (blinkTurned && Blinks(cell.attr)) ||
          (cursorChanged &&
           (isCursorCell(text, column, row) || isCursorCell(drawnText_, column, row)));
      if (!redraw) continue;
      DrawCell(text, column, row, phase);
      firstRow = std::min(firstRow, row);
      lastRow = std::max(lastRow, row);
    }
  }
  // Text rows 3 to 5 give first 72 and count 48, unchanged rows between included. The span is
  // empty when, say, only cellsShown turned and a visible cursor but no blinking cell is on
  // screen; Render() still returns true.
  if (everyCell) dirty_ = {0, kCanvasHeight};
  else if (lastRow == 0) dirty_ = {0, 0};
  else dirty_ = {kTextTop + (firstRow - 1) * kCellHeight, (lastRow - firstRow + 1) * kCellHeight};
}

void CanvasRenderer::DrawCell(const TextScreen& text, int column, int row, BlinkPhase phase) {
  const Cell cell = text.At(column, row);
  const uint32_t background = kCanvasPalette[Background(cell.attr)];
  const uint32_t foreground = kCanvasPalette[Foreground(cell.attr)];
  const bool glyphShown = !Blinks(cell.attr) || phase.cellsShown;
  // The cast keeps characters from 0x80 up from becoming negative indexes where char is signed.
  const Glyph& glyph = font_[static_cast<uint8_t>(cell.ch)];
  const bool cursorHere = text.CursorVisible() && phase.cursorShown &&
                          column == text.cursorColumn && row == text.cursorRow;
  const CursorRows cursor = cursorHere ? CursorRowsOf(text) : CursorRows{};
  uint32_t* topLeft = pixels_.data() + (kTextTop + (row - 1) * kCellHeight) * kCanvasWidth +
                      (column - 1) * kCellWidth;
  for (int y = 0; y < kCellHeight; ++y) {
    // Halving y shows each font row twice. A blinked-out cell has no glyph bits but can still show
    // the cursor.
    const uint8_t bits = glyphShown ? glyph[y / 2] : 0;
    const bool cursorRow = y >= cursor.first && y <= cursor.last;
    uint32_t* out = topLeft + y * kCanvasWidth;
    for (int x = 0; x < kCellWidth; ++x)
      out[x] = (cursorRow || (bits & (0x80 >> x))) ? foreground : background;
  }
}

}  // namespace vampires
