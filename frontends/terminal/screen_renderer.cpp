#include "frontends/terminal/screen_renderer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/framebuffer.hpp"
#include "frontends/terminal/cp437.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {

namespace {

using esc::AppendNumber;

// DECSCUSR: 3 blinking underline for the PC's short cursors, 1 blinking block for tall ones.
int ShapeFor(const TextScreen& screen) {
  const int start = screen.cursorStart & 0x1F, end = screen.cursorEnd & 0x1F;
  return (end < start || end - start >= 3) ? 1 : 3;
}

}  // namespace

void ScreenRenderer::SetWindow(int columns, int rows) {
  if (columns == windowColumns_ && rows == windowRows_) return;
  windowColumns_ = columns;
  windowRows_ = rows;
  left_ = std::max(0, (columns - kColumns) / 2);
  top_ = std::max(0, (rows - kRows) / 2);
  valid_ = false;
}

void ScreenRenderer::AppendMoveTo(int column, int row, std::string& out) const {
  esc::AppendMoveTo(column + left_, row + top_, out);
}

void ScreenRenderer::AppendBlackSurround(std::string& out) {
  out += esc::kCsi;
  out += "0;";
  AppendColourParameters(mode_, 0, 0, out);
  out += 'm';
  out += esc::kClearScreen;
  // Blanks written into the cells around the screen too: a terminal that erases to its own
  // background keeps none of it.
  const std::string all(static_cast<std::size_t>(windowColumns_), ' ');
  const std::string left(static_cast<std::size_t>(left_), ' ');
  const std::string right(static_cast<std::size_t>(windowColumns_ - left_ - kColumns), ' ');
  for (int row = 1; row <= windowRows_; ++row) {
    const bool beside = row > top_ && row <= top_ + kRows;
    if (beside && left.empty() && right.empty()) continue;
    esc::AppendMoveTo(1, row, out);
    if (!beside) {
      out += all;
      continue;
    }
    out += left;
    if (right.empty()) continue;
    esc::AppendMoveTo(left_ + kColumns + 1, row, out);
    out += right;
  }
}

void ScreenRenderer::AppendAttr(uint8_t attr, std::string& out) {
  if (sgrAttr_ == attr) return;
  sgrAttr_ = attr;
  const int fg = Foreground(attr), bg = Background(attr);
  out += esc::kCsi;
  out += "0;";
  AppendColourParameters(mode_, fg, bg, out);
  if (Blinks(attr)) out += ";5";
  out += 'm';
}

void ScreenRenderer::Render(const TextScreen& screen, std::string& out) {
  const bool full = !valid_;
  if (full) {
    // Everything the terminal shows is unknown: start from a cleared terminal and a known state.
    out += esc::kResetAttributes;
    if (windowColumns_ > kColumns || windowRows_ > kRows) AppendBlackSurround(out);
    else out += esc::kClearScreen;
    sgrAttr_ = -1;
    shownShape_ = -1;
    shownVisible_ = !screen.CursorVisible();  // forces the visibility to be sent
    valid_ = true;
  }
  int atColumn = -1, atRow = -1;  // where the terminal's cursor is after what we wrote; -1 unknown
  for (int row = 1; row <= kRows; ++row) {
    const Cell* now = &screen.cells[(row - 1) * kColumns];
    Cell* was = &shown_.cells[(row - 1) * kColumns];
    if (!full && std::memcmp(now, was, sizeof(Cell) * kColumns) == 0) continue;
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = now[column - 1];
      if (!full && cell == was[column - 1]) continue;
      was[column - 1] = cell;
      if (atRow != row || atColumn != column) AppendMoveTo(column, row, out);
      AppendAttr(cell.attr, out);
      out += Cp437ToUtf8(static_cast<uint8_t>(cell.ch));
      atRow = row;
      // After the last column the terminal's cursor waits at the margin: position it afresh.
      atColumn = column < kColumns ? column + 1 : -1;
    }
  }
  if (atRow != -1 || full) cursorPlaced_ = false;  // writing cells moved the terminal's cursor
  if (screen.cursorColumn != shown_.cursorColumn || screen.cursorRow != shown_.cursorRow) {
    cursorPlaced_ = false;
    shown_.cursorColumn = screen.cursorColumn;
    shown_.cursorRow = screen.cursorRow;
  }
  const bool visible = screen.CursorVisible();
  if (visible && !cursorPlaced_) {
    if (atRow != screen.cursorRow || atColumn != screen.cursorColumn)
      AppendMoveTo(screen.cursorColumn, screen.cursorRow, out);
    cursorPlaced_ = true;
  }
  if (visible) AppendCursorShape(screen, out);
  if (visible != shownVisible_) {
    out += visible ? esc::kShowCursor : esc::kHideCursor;
    shownVisible_ = visible;
  }
}

void ScreenRenderer::AppendCursorShape(const TextScreen& screen, std::string& out) {
  const int shape = ShapeFor(screen);
  if (shape == shownShape_) return;
  esc::AppendCursorShape(shape, out);
  shownShape_ = shape;
}

}  // namespace vampires
