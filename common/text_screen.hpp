#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "common/pc_colours.hpp"

namespace vampires {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// The attribute byte of text in `foreground` (0 to 15) on `background` (0 to 7), not blinking.
inline constexpr uint8_t Attr(int foreground, int background) {
  return static_cast<uint8_t>(background << 4 | foreground);
}
// The attribute of a cell never written to: light grey on black, as the PC starts.
inline constexpr uint8_t kStartAttr = Attr(kLightGrey, kBlack);

// One character cell: the character and its attribute byte blink<<7 | background<<4 | foreground.
struct Cell {
  char ch = ' ';
  uint8_t attr = kStartAttr;
  friend bool operator==(Cell, Cell) = default;
};

inline constexpr int Foreground(uint8_t attr) { return attr & 0x0F; }
inline constexpr int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
inline constexpr bool Blinks(uint8_t attr) { return (attr & 0x80) != 0; }

// The 80x25 text screen as a value: cells, cursor position and cursor shape. Knows nothing of
// terminals.
struct TextScreen {
  std::array<Cell, kColumns * kRows> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;     // 1-based
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;

  Cell& At(int column, int row) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int column, int row) const { return cells[(row - 1) * kColumns + (column - 1)]; }

  // The BIOS hides the cursor when bit 5 of the start line is set (start 255 included).
  bool CursorVisible() const { return (cursorStart & 0x20) == 0; }

  // The characters of one row (80 of them).
  std::string RowText(int row) const;
  // Characters of a row from column `first`, `count` cells.
  std::string Text(int column, int row, int count) const;
  friend bool operator==(const TextScreen&, const TextScreen&) = default;
};

}  // namespace vampires
