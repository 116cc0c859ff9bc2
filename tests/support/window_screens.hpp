#pragma once
// Whether a real terminal window shows what the scripted front-end captured: a text screen cell
// by cell, or the plot's framebuffer as an image or as braille. Each check returns what differs,
// in words, and an empty string when the window shows the screen.
#include <string>

#include "common/framebuffer.hpp"
#include "common/text_screen.hpp"
#include "tests/support/virtual_display.hpp"
#include "tests/support/window_cells.hpp"

namespace vampires::testing {

// The window's cells against `screen`, which stands in the middle of a larger window: each
// character by its shape, and colours that keep the screen's meaning: every cell of one
// attribute alike, its background nearest the PC background it stands for (or one that sets its
// text off as well as the PC's), its text nearest the PC colour it stands for or that colour's
// bright or dark twin, and told from the other text colours of the screen. `trueColour`: the PC
// colours themselves, to within a step. The
// cursor's cell is left out where the screen shows the cursor. Cells around the screen must be
// empty.
std::string TextScreenDifference(const Screenshot& shot, const CellGrid& grid,
                                 const GlyphAlphabet& alphabet, const TextScreen& screen,
                                 bool trueColour);

// The framebuffer as an image at a whole scale in the window's cells, found by its y axis: every
// pixel in its PC colour (to within a sixel colour's rounding).
std::string ImageDifference(const Screenshot& shot, const CellGrid& grid,
                            const Framebuffer& framebuffer);

// The framebuffer as braille cells: the axes as white dots, each yellow point of the framebuffer
// a yellow dot where the axes put it (or under a text), no yellow dot without a point near it,
// and every text of the picture written in the cells.
std::string BrailleDifference(const Screenshot& shot, const CellGrid& grid,
                              const GlyphAlphabet& alphabet, const Framebuffer& framebuffer);

// The cells of two screenshots alike in shape and colour.
std::string CellsDifference(const Screenshot& a, const Screenshot& b, const CellGrid& grid);

}  // namespace vampires::testing
