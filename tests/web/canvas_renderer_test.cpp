/*
 * Renders hand-built Display contents at given blink phases and compares the resulting pixels with
 * glyph bits and palette colours. Successive Render calls within a fixture test also exercise what
 * the renderer remembers of its last drawing: the return value says whether it drew, and dirtyRows
 * says where. A long random run holds that partial redrawing against a new renderer that has
 * nothing to remember. The remaining tests look at Cp437Font alone: its ASCII glyphs, how its
 * line-drawing characters join, its shades and blocks, and the glyphs set from outside.
 */
#include "frontends/web/canvas_renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/font8x8.hpp"

namespace vampires {
namespace {

class CanvasRendererTest : public ::testing::Test {
 protected:
  // Coordinates count from 0 at the top left, in row-major order; nothing checks the range, so
  // callers must stay inside the canvas.
  uint32_t Pixel(int x, int y) const { return renderer.pixels()[y * kCanvasWidth + x]; }

  // Checks the 8 x 16 pixels of a cell against a glyph, its rows drawn twice.
  ::testing::AssertionResult CellShows(int column, int row, const Glyph& glyph, int foreground,
                                       int background) const {
    // Cells count from 1 as on a PC text screen, so cell (1,1) starts at pixel (0, kTextTop).
    const int left = (column - 1) * kCellWidth;
    const int top = kTextTop + (row - 1) * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        // Bit 7 is the leftmost pixel, and halving y shows each glyph row on two canvas lines: y =
        // 5, x = 3 tests bit 0x10 of glyph row 2.
        const bool set = glyph[y / 2] & (0x80 >> x);
        const uint32_t want = CanvasColour(set ? foreground : background);
        if (Pixel(left + x, top + y) != want)
          return ::testing::AssertionFailure()
                 << "cell (" << column << "," << row << ") pixel (" << x << "," << y << ") is "
                 << std::hex << Pixel(left + x, top + y) << ", wanted " << want;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Gives the pixels a cursor adds to a blank cell: full rows from firstRow to lastRow, which must
  // not exceed 7. With firstRow above lastRow the loop does not run and the glyph stays blank,
  // which is how the cases express "no cursor".
  static Glyph CursorGlyph(int firstRow, int lastRow) {
    Glyph g{};
    for (int y = firstRow; y <= lastRow; ++y) g[y] = 0xFF;
    return g;
  }

  // Must stay declared before renderer: members are initialised in order, and the renderer is
  // constructed from it.
  Cp437Font font;
  CanvasRenderer renderer{font};
  Display display;
};

TEST(CanvasColourTest, BytesInMemoryAreRedGreenBlueOpaque) {
  for (int colour = 0; colour < 16; ++colour) {
    // The palette holds red in bits 16-23, while the canvas wants red in the lowest byte, which
    // comes first in memory on a little-endian machine. An entry 0x112233 must become 0xFF332211,
    // the top byte being full opacity.
    const uint32_t pixel = CanvasColour(colour);
    const uint32_t rgb = kPcPalette[colour];
    EXPECT_EQ(pixel & 0xFF, rgb >> 16) << colour;
    EXPECT_EQ((pixel >> 8) & 0xFF, (rgb >> 8) & 0xFF) << colour;
    EXPECT_EQ((pixel >> 16) & 0xFF, rgb & 0xFF) << colour;
    EXPECT_EQ(pixel >> 24, 0xFFu) << colour;
  }
}

TEST_F(CanvasRendererTest, CellsShowTheFontInTheirColours) {
  struct Case {
    int column, row;
    char ch;
    uint8_t attr;
    int foreground, background;
  };
  // The attribute's low four bits are the foreground, bits 4-6 the background and bit 7 the blink:
  // 0x9A is foreground 10 on background 1, blinking. The background is therefore 1 and not 9.
  const Case cases[] = {
      {1, 1, 'A', 0x1E, 14, 1},    // yellow on blue, top left
      {80, 25, 'g', 0x70, 0, 7},   // black on light grey, bottom right
      {40, 13, '#', 0x4F, 15, 4},  // white on red
      {2, 24, ' ', 0x20, 0, 2},    // a blank shows its background only
      {79, 2, '@', 0x9A, 10, 1},   // blinking, shown in its first half
  };
  // Bit 5 of the start line hides the cursor, which could otherwise cover pixels of a cell under
  // test.
  display.text.cursorStart = 0x20;
  for (const Case& c : cases) display.text.At(c.column, c.row) = Cell{c.ch, c.attr};
  // The default phase has to be the visible half of the blink, or the '@' cell would show as
  // blank.
  ASSERT_TRUE(renderer.Render(display, BlinkPhase{}));
  for (const Case& c : cases)
    EXPECT_TRUE(CellShows(c.column, c.row, GlyphOf(c.ch), c.foreground, c.background));
}

TEST_F(CanvasRendererTest, TextScreenSitsBetweenBlackBands) {
  // With foreground and background both 7, each pixel of the text area has the same colour
  // whatever the glyph or cursor, so a different colour can only come from the bands.
  for (Cell& cell : display.text.cells) cell = Cell{' ', 0x77};
  renderer.Render(display, BlinkPhase{});
  // A step of 7 shares no factor with the cell width of 8, so the samples fall on every column
  // position within a cell. The rows tested lie directly on both sides of each band edge, which
  // catches a shift by one line.
  for (int x = 0; x < kCanvasWidth; x += 7) {
    EXPECT_EQ(Pixel(x, 0), CanvasColour(0));
    EXPECT_EQ(Pixel(x, kTextTop - 1), CanvasColour(0));
    EXPECT_EQ(Pixel(x, kTextTop), CanvasColour(7));
    EXPECT_EQ(Pixel(x, kTextTop + kRows * kCellHeight - 1), CanvasColour(7));
    EXPECT_EQ(Pixel(x, kTextTop + kRows * kCellHeight), CanvasColour(0));
    EXPECT_EQ(Pixel(x, kCanvasHeight - 1), CanvasColour(0));
  }
}

TEST_F(CanvasRendererTest, BlinkingCellsHideTheirCharacterInTheSecondHalf) {
  display.text.cursorStart = 0x20;
  display.text.At(5, 5) = Cell{'X', 0x9E};  // blinking yellow on blue
  display.text.At(6, 5) = Cell{'X', 0x1E};  // the same, steady
  // The first member of the phase governs blinking characters, the second the cursor. In the
  // hidden half, the cell keeps its background and loses only its character.
  renderer.Render(display, BlinkPhase{false, true});
  EXPECT_TRUE(CellShows(5, 5, Glyph{}, 14, 1));
  EXPECT_TRUE(CellShows(6, 5, GlyphOf('X'), 14, 1));
  // No cell has changed since the last call, so a true result shows that the blink phase alone
  // brings about a redraw.
  ASSERT_TRUE(renderer.Render(display, BlinkPhase{true, true}));
  EXPECT_TRUE(CellShows(5, 5, GlyphOf('X'), 14, 1));
}

TEST_F(CanvasRendererTest, CursorShapeFollowsTheBiosScanLines) {
  struct Case {
    uint8_t start, end;
    bool phaseShown;
    int firstRow, lastRow;  // of the 8-line cell; none when first > last
  };
  const Case cases[] = {
      {6, 7, true, 6, 7},      // the underline
      {0, 7, true, 0, 7},      // a full block
      {0, 13, true, 0, 7},     // lines below the cell are cut off
      {6, 7, false, 1, 0},     // the off half of the blink
      {0x20, 7, true, 1, 0},   // bit 5 hides it
      {255, 255, true, 1, 0},  // hidden
      {7, 6, true, 1, 0},      // start below end: none
  };
  for (const Case& c : cases) {
    // A new Display for each case keeps one case's cursor settings out of the next.
    Display d;
    d.text.At(10, 3) = Cell{' ', 0x1E};
    d.text.cursorColumn = 10;
    d.text.cursorRow = 3;
    d.text.cursorStart = c.start;
    d.text.cursorEnd = c.end;
    // The renderer is shared by all cases, so it is told to forget its last drawing; each result
    // then depends on this case alone.
    renderer.Invalidate();
    renderer.Render(d, BlinkPhase{true, c.phaseShown});
    // The cell holds a blank, so any foreground pixel comes from the cursor, which takes the
    // cell's own foreground, 14.
    EXPECT_TRUE(CellShows(10, 3, CursorGlyph(c.firstRow, c.lastRow), 14, 1))
        << "start " << int(c.start) << " end " << int(c.end) << " shown " << c.phaseShown;
    // The neighbour must look like an untouched cell: the cursor may not spill past its column.
    EXPECT_TRUE(CellShows(11, 3, Glyph{}, 7, 0));
  }
}

TEST_F(CanvasRendererTest, GraphicsScreenIsPixelForPixel) {
  display.graphicsMode = true;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) display.graphics.At(x, y) = (x * 7 + y * 3) % 16;
  renderer.Render(display, BlinkPhase{});
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      ASSERT_EQ(Pixel(x, y), CanvasColour((x * 7 + y * 3) % 16)) << x << "," << y;
}

TEST_F(CanvasRendererTest, DrawsOnlyWhenSomethingShowsDifferently) {
  display.text.cursorStart = 0x20;
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{}));
  EXPECT_FALSE(renderer.Render(display, BlinkPhase{}));
  EXPECT_FALSE(renderer.Render(display, BlinkPhase{false, false}))
      << "no cursor and nothing blinks: the phase changes nothing";
  // Once one cell has the blink bit, a change of the first phase member counts as a visible
  // difference, although the same kind of change is ignored while no cell blinks.
  display.text.At(1, 1).attr = 0x87;
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{false, false}));
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{true, false}));
  display.graphicsMode = true;
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{}));
  // The graphics screen has neither cursor nor blinking cells, so a new phase must not cause a
  // drawing.
  EXPECT_FALSE(renderer.Render(display, BlinkPhase{false, true}));
  // The last pixel of the screen: a comparison that stopped early would miss it.
  display.graphics.At(639, 479) = 14;
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{}));
  EXPECT_EQ(Pixel(639, 479), CanvasColour(14));
  display.graphicsMode = false;
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{})) << "back to the text screen";
  renderer.Invalidate();
  // The display is the same as in the call before; only Invalidate can make this one draw.
  EXPECT_TRUE(renderer.Render(display, BlinkPhase{}));
}

TEST_F(CanvasRendererTest, ACellChangeRedrawsItsRowOnly) {
  display.text.cursorStart = 0x20;
  renderer.Render(display, BlinkPhase{});
  // The first drawing has nothing to build on, so it reports the whole canvas, bands included.
  EXPECT_EQ(renderer.dirtyRows().first, 0);
  EXPECT_EQ(renderer.dirtyRows().count, kCanvasHeight);
  display.text.At(30, 5) = Cell{'Z', 0x1F};
  ASSERT_TRUE(renderer.Render(display, BlinkPhase{}));
  // Text row 5 has four rows above it, hence the factor 4. The span is in canvas lines and covers
  // the full height of one text row.
  EXPECT_EQ(renderer.dirtyRows().first, kTextTop + 4 * kCellHeight);
  EXPECT_EQ(renderer.dirtyRows().count, kCellHeight);
  EXPECT_TRUE(CellShows(30, 5, GlyphOf('Z'), 15, 1));
}

// Drawing only what changed must give the same pixels as drawing everything, with every changed
// pixel inside the rows it reports: a long run of random changes to cells, cursor and phases.
TEST_F(CanvasRendererTest, PartialRedrawsEqualAFullDrawing) {
  // A fixed seed makes a run repeatable, so the step number in a failure message is enough to find
  // it again.
  uint32_t seed = 12345;
  // A linear congruential generator on 32-bit unsigned arithmetic, which wraps by definition. The
  // low eight bits are dropped because they repeat after short periods. The result lies in 0 to
  // below - 1, and below must not be 0.
  auto random = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int step = 0; step < 400; ++step) {
    // A copy, taken before Render overwrites the buffer; the check on unreported rows needs the
    // old pixels.
    const std::vector<uint32_t> before = renderer.pixels();
    // Makes zero to three changes, so some steps leave the cells alone. Characters run from 32 to
    // 126 and attributes over all 256 values, blinking ones included.
    for (int n = static_cast<int>(random(4)); n > 0; --n)
      display.text.At(1 + random(80), 1 + random(25)) =
          Cell{static_cast<char>(32 + random(95)), static_cast<uint8_t>(random(256))};
    if (random(4) == 0) {
      display.text.cursorColumn = 1 + random(80);
      display.text.cursorRow = 1 + random(25);
    }
    // Start and end lines are drawn separately, so the start can fall below the end line on screen
    // and leave no cursor, a case worth mixing in.
    if (random(8) == 0) display.text.cursorStart = random(3) == 0 ? 0x20 : random(8);
    if (random(8) == 0) display.text.cursorEnd = random(8);
    if (random(30) == 0) display.graphicsMode = !display.graphicsMode;
    if (display.graphicsMode) display.graphics.At(random(640), random(480)) = random(16);
    const BlinkPhase phase{random(3) != 0, random(2) == 0};
    const bool drew = renderer.Render(display, phase);

    // A new renderer has no earlier frame, so its drawing is complete and serves as the reference.
    Cp437Font freshFont;
    CanvasRenderer fresh(freshFont);
    fresh.Render(display, phase);
    ASSERT_EQ(renderer.pixels(), fresh.pixels()) << "step " << step;
    const CanvasRenderer::RowSpan rows = renderer.dirtyRows();
    for (int y = 0; y < kCanvasHeight; ++y) {
      // When Render returned false, no row counts as inside, so the whole canvas must equal the
      // earlier copy and the reported span is disregarded.
      const bool inside = drew && y >= rows.first && y < rows.first + rows.count;
      if (inside) continue;
      for (int x = 0; x < kCanvasWidth; ++x)
        ASSERT_EQ(renderer.pixels()[y * kCanvasWidth + x], before[y * kCanvasWidth + x])
            << "step " << step << ": pixel (" << x << "," << y << ") changed outside the rows";
    }
  }
}

TEST(Cp437FontTest, PrintableAsciiIsTheProjectFont) {
  const Cp437Font font;
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c)
    EXPECT_EQ(font[c], GlyphOf(static_cast<char>(c))) << c;
  EXPECT_EQ(font[0], Glyph{});
  EXPECT_EQ(font[0xFF], Glyph{});
}

// Each box-drawing glyph's arms meet the cell's edges where the neighbouring glyphs' arms do:
// vertical arms in columns 3-4 (single) or 1-2 and 5-6 (double), horizontal arms in row 4
// (single) or rows 3 and 5 (double); an edge without an arm stays clear.
TEST(Cp437FontTest, BoxDrawingArmsMeetTheirNeighbours) {
  struct Case {
    uint8_t byte;
    int up, down, left, right;
  };
  // The numbers are line weights: 0 for no arm, 1 for single, 2 for double. 0xD5, for instance,
  // has a single arm down and a double arm to the right.
  const Case cases[] = {
      {0xB3, 1, 1, 0, 0}, {0xC4, 0, 0, 1, 1}, {0xBA, 2, 2, 0, 0}, {0xCD, 0, 0, 2, 2},
      {0xDA, 0, 1, 0, 1}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xD9, 1, 0, 1, 0},
      {0xC9, 0, 2, 0, 2}, {0xBB, 0, 2, 2, 0}, {0xC8, 2, 0, 0, 2}, {0xBC, 2, 0, 2, 0},
      {0xC5, 1, 1, 1, 1}, {0xCE, 2, 2, 2, 2}, {0xD8, 1, 1, 2, 2}, {0xD7, 2, 2, 1, 1},
      {0xC3, 1, 1, 0, 1}, {0xB4, 1, 1, 1, 0}, {0xCB, 0, 2, 2, 2}, {0xCA, 2, 0, 2, 2},
      {0xD5, 0, 1, 0, 2}, {0xB7, 0, 2, 1, 0}, {0xC6, 1, 1, 0, 2}, {0xB6, 2, 2, 1, 0},
  };
  // 0x18 sets columns 3 and 4; 0x66 sets columns 1, 2, 5 and 6, counted from the left.
  auto columnsOf = [](int weight) -> uint8_t {
    return weight == 0 ? 0 : weight == 1 ? 0x18 : 0x66;
  };
  auto rowsOf = [](int weight) -> uint8_t {  // bit y set for row y
    return weight == 0 ? 0 : weight == 1 ? 1 << 4 : (1 << 3 | 1 << 5);
  };
  // Gathers one pixel column into a byte with bit y for row y, the form rowsOf returns. A double
  // arm at rows 3 and 5 gives 0x28.
  auto edgeRows = [](const Glyph& g, int mask) {
    uint8_t rows = 0;
    for (int y = 0; y < 8; ++y)
      if (g[y] & mask) rows |= 1 << y;
    return rows;
  };
  const Cp437Font font;
  for (const Case& c : cases) {
    const Glyph& g = font[c.byte];
    // Whole rows and columns are compared, not just the arm's own pixels, so a stray pixel on an
    // edge fails too.
    EXPECT_EQ(g[0], columnsOf(c.up)) << std::hex << int(c.byte) << " up";
    EXPECT_EQ(g[7], columnsOf(c.down)) << std::hex << int(c.byte) << " down";
    EXPECT_EQ(edgeRows(g, 0x80), rowsOf(c.left)) << std::hex << int(c.byte) << " left";
    EXPECT_EQ(edgeRows(g, 0x01), rowsOf(c.right)) << std::hex << int(c.byte) << " right";
  }
}

// Corners, tees and crossings of double lines keep the gap between their rails.
TEST(Cp437FontTest, DoubleLinesJoinAsDrawn) {
  struct Case {
    uint8_t byte;
    const char* rows[8];
  };
  // Each string is one glyph row with the leftmost pixel first: ".#######" stands for 0x7F.
  const Case cases[] = {
      {0xC9,
       {"........", "........", "........", ".#######",  // top left corner
        ".##.....", ".##..###", ".##..##.", ".##..##."}},
      {0xCE,
       {".##..##.", ".##..##.", ".##..##.", "###..###",  // crossing
        "........", "###..###", ".##..##.", ".##..##."}},
      {0xD1,
       {"........", "........", "........", "########",  // double across, single down
        "........", "########", "...##...", "...##..."}},
      {0xB7,
       {"........", "........", "........", "........",  // single left, double down
        "#######.", ".##..##.", ".##..##.", ".##..##."}},
  };
  const Cp437Font font;
  for (const Case& c : cases) {
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) row += (font[c.byte][y] & (0x80 >> x)) ? '#' : '.';
      EXPECT_EQ(row, c.rows[y]) << std::hex << int(c.byte) << " row " << y;
    }
  }
}

TEST(Cp437FontTest, ShadesAndBlocksCoverTheirShareOfTheCell) {
  struct Case {
    uint8_t byte;
    int pixelsSet;
  };
  // Out of 64 pixels, the three shades set a quarter, a half and three quarters; the full block
  // sets all and the half blocks 32 each.
  const Case cases[] = {{0xB0, 16}, {0xB1, 32}, {0xB2, 48}, {0xDB, 64},
                        {0xDC, 32}, {0xDD, 32}, {0xDE, 32}, {0xDF, 32}};
  const Cp437Font font;
  for (const Case& c : cases) {
    int set = 0;
    for (uint8_t row : font[c.byte]) set += __builtin_popcount(row);
    EXPECT_EQ(set, c.pixelsSet) << std::hex << int(c.byte);
  }
  // All half blocks have the same count, so single rows tell which half is filled: 0xDC the lower,
  // 0xDD the left.
  EXPECT_EQ(font[0xDC][7], 0xFF);
  EXPECT_EQ(font[0xDC][0], 0x00);
  EXPECT_EQ(font[0xDD][0], 0xF0);
}

TEST(Cp437FontTest, GlyphsLeftToThePageCanBeSet) {
  Cp437Font font;
  EXPECT_FALSE(Cp437Font::Drawn(0x82));  // é comes from the page
  EXPECT_TRUE(Cp437Font::Drawn('A'));
  EXPECT_TRUE(Cp437Font::Drawn(0xC4));
  const Glyph e{0x0C, 0x18, 0x3C, 0x66, 0x7E, 0x60, 0x3C, 0x00};
  // Set fills a slot for which Drawn is false, and indexing must then return exactly the given
  // rows.
  font.Set(0x82, e);
  EXPECT_EQ(font[0x82], e);
}

}  // namespace
}  // namespace vampires
