#pragma once
// What the cells of a real terminal window show, read back from screenshots: where the cells
// are (from a checkerboard the test prints), which character each shows (by its glyph's shape
// against an alphabet the same terminal drew in the same font) and in which colours.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "tests/support/virtual_display.hpp"

namespace vampires::testing {

// The window's cells in screen pixels.
struct CellGrid {
  int left = 0, top = 0;
  int cellWidth = 0, cellHeight = 0;
  int columns = 0, rows = 0;
};

// The bytes that paint every cell of a `columns` x `rows` window as a checkerboard of the
// terminal's red and blue (SGR 41 and 44), red at the top left; the cursor hidden.
std::string CheckerboardText(int columns, int rows);
// The cells of a window that shows CheckerboardText(columns, rows): the one grid whose every
// cell has the colour the checkerboard gives it, or why there is none.
Result<CellGrid> FindCellGrid(const Screenshot& shot, int columns, int rows);

// A glyph's shape: which pixels of a cell are ink (nearer the cell's text colour than its
// background), row by row.
struct GlyphMask {
  std::vector<bool> ink;
  int Count() const;
};

// One cell as shown: its background (the colour most of its pixels have), its text colour (the
// pixel farthest from that), and the shape of what is drawn.
struct ShownCell {
  uint32_t background = 0;
  uint32_t foreground = 0;
  GlyphMask mask;
  bool blank() const { return mask.Count() == 0; }
};
ShownCell ReadCell(const Screenshot& shot, const CellGrid& grid, int column, int row);

// The characters (UTF-8, one a cell) a terminal drew in the cells from the top left, row by row:
// their shapes, for telling which character a cell shows.
class GlyphAlphabet {
 public:
  // The bytes that draw `characters` (each a UTF-8 character) from the top left of a window of
  // `columns`, in the terminal's own colours.
  static std::string Text(const std::vector<std::string>& characters, int columns);
  GlyphAlphabet(const Screenshot& shot, const CellGrid& grid, std::vector<std::string> characters);

  // The characters whose shapes are nearest the cell's (more than one where the shapes are the
  // same, as a space and an empty braille cell are).
  std::vector<std::string> Nearest(const GlyphMask& mask) const;
  // The character a cell shows: the first of the nearest, in the alphabet's order.
  std::string Read(const GlyphMask& mask) const;

 private:
  std::vector<std::string> characters_;
  std::vector<GlyphMask> masks_;
};

// The distance between two colours (Euclidean, in RGB).
double ColourDistance(uint32_t a, uint32_t b);

}  // namespace vampires::testing
