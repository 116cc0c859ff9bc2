/*
 * Feeds the bytes that ScreenRenderer produces into a small terminal model and compares the cells
 * it ends up showing with the TextScreen that was rendered. The model keeps glyphs, colours,
 * cursor and a count of written cells, so a test can check both what is shown and how much was
 * sent for it. One renderer and one terminal go through several frames together, because each
 * frame's output makes sense only on top of the frames before it. Other tests look for exact
 * escape sequences or check the code page 437 table in both directions.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/framebuffer.hpp"
#include "frontends/terminal/cp437.hpp"
#include "frontends/terminal/screen_renderer.hpp"
#include "tests/support/terminal_cells.hpp"

namespace vampires {
namespace {

// Just enough of a terminal to replay what the renderer writes: cursor moves, clear, SGR colours
// and blink, cursor visibility and shape, UTF-8 glyphs. Counts the cells written.
class MiniTerminal {
 public:
  // The colours a cell is shown in, as the terminal's RGB (xterm's stock palettes).
  struct Shown {
    uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool bold = false, underline = false, reverse = false;
  };
  MiniTerminal() {
    // A cell starts as '?' with black on black colours, so one the renderer never reaches differs
    // from nearly any screen and is reported.
    cells_.assign(kColumns * kRows, Cell{'?', 0x00});
    colours_.assign(kColumns * kRows, Shown{});
  }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
        // Parameters run up to the first byte from 0x40 to 0x7E, which is the final one:
        // "\x1b[8;22H" gives "8;22" and 'H'. The search starts after the '[', which is itself in
        // that range and would otherwise end it at once.
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      std::size_t length = 1;
      const auto lead = static_cast<uint8_t>(bytes[i]);
      // The lead byte gives the length of the UTF-8 glyph: 0xE2 starts three bytes, and anything
      // below 0xC0 is taken as one. A stray continuation byte is therefore looked up alone and
      // fails in Put.
      if (lead >= 0xF0) length = 4;
      else if (lead >= 0xE0) length = 3;
      else if (lead >= 0xC0) length = 2;
      Put(bytes.substr(i, length));
      i += length;
    }
  }

  char CharAt(int column, int row) const { return cells_[(row - 1) * kColumns + column - 1].ch; }
  Shown ColoursAt(int column, int row) const { return colours_[(row - 1) * kColumns + column - 1]; }
  int cellsWritten = 0;
  int column = 1, row = 1;
  bool cursorVisible = true;
  int cursorShape = 0;
  bool overran = false;  // a glyph written past column 80

 private:
  void Put(const std::string& glyph) {
    static const std::map<std::string, uint8_t> bytes = [] {
      std::map<std::string, uint8_t> m;
      // Going down from 255 lets the lowest byte win should two bytes share a glyph, since later
      // entries overwrite earlier ones.
      for (int b = 255; b >= 1; --b)
        m[std::string(Cp437ToUtf8(static_cast<uint8_t>(b)))] = static_cast<uint8_t>(b);
      return m;
    }();
    // The model doesn't wrap. After a glyph in column 80 the column is 81, which is fine as long
    // as a cursor move comes before the next glyph.
    if (column > kColumns || row > kRows) {
      overran = true;
      return;
    }
    const auto found = bytes.find(glyph);
    ASSERT_NE(found, bytes.end()) << "unknown glyph";
    cells_[(row - 1) * kColumns + column - 1] = Cell{static_cast<char>(found->second), 0};
    colours_[(row - 1) * kColumns + column - 1] = shown_;
    ++cellsWritten;
    ++column;
  }

  static std::vector<int> Numbers(const std::string& params) {
    // Starting with one 0 means the result is never empty, so n[0] can always be read. "0;37;44"
    // gives 0, 37, 44, and "?25" gives 25, as other characters are skipped.
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') numbers.push_back(0);
      else if (c >= '0' && c <= '9') numbers.back() = numbers.back() * 10 + (c - '0');
    }
    return numbers;
  }

  void Csi(const std::string& params, char final) {
    const std::vector<int> n = Numbers(params);
    if (final == 'H') {
      row = n[0];
      column = n.size() > 1 ? n[1] : 1;
    } else if (final == 'J') {
      // Only the clear of the whole screen is accepted. Cleared cells take the colours now in
      // force and don't count as written.
      ASSERT_EQ(n[0], 2);
      for (Cell& c : cells_) c = Cell{' ', 0x07};
      for (Shown& c : colours_) c = shown_;
    } else if (final == 'q') {
      cursorShape = n[0];
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(params, "?25");
      cursorVisible = final == 'h';
    } else if (final == 'm') {
      // Each colour sequence starts from the terminal's defaults and not from the last one, so it
      // has to name everything its cells need. A leading 0 matches no branch below and changes
      // nothing.
      Shown shown{kStockAnsiPalette[7], kStockAnsiPalette[0], false};
      for (std::size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        if (v >= 30 && v <= 37) shown.fg = kStockAnsiPalette[v - 30];
        else if (v >= 90 && v <= 97) shown.fg = kStockAnsiPalette[v - 90 + 8];
        else if (v >= 40 && v <= 47) shown.bg = kStockAnsiPalette[v - 40];
        else if (v >= 100 && v <= 107) shown.bg = kStockAnsiPalette[v - 100 + 8];
        else if (v == 5) shown.blink = true;
        else if (v == 1) shown.bold = true;
        else if (v == 4) shown.underline = true;
        else if (v == 7) shown.reverse = true;
        else if (v == 39) shown.fg = kStockAnsiPalette[7];
        else if (v == 49) shown.bg = kStockAnsiPalette[0];
        else if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          (v == 38 ? shown.fg : shown.bg) =
              static_cast<uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
          // Steps over the colour's own numbers, which would otherwise be read as codes: a channel
          // of 5 would turn blinking on. 38;2;170;85;0 becomes 0xAA5500.
          k += 4;
        } else if ((v == 38 || v == 48) && k + 2 < n.size() && n[k + 1] == 5) {
          (v == 38 ? shown.fg : shown.bg) = StockRgb256(n[k + 2]);
          k += 2;
        }
      }
      shown_ = shown;
    } else {
      FAIL() << "unexpected CSI final " << final;
    }
  }

  std::vector<Cell> cells_;
  std::vector<Shown> colours_;
  Shown shown_{kStockAnsiPalette[7], kStockAnsiPalette[0], false};
};

TextScreen RandomScreen(std::mt19937& random) {
  TextScreen screen;
  // Characters run from 1 to 255. Byte 0 is left out because the model's glyph table has no entry
  // for it.
  for (Cell& cell : screen.cells)
    cell = Cell{static_cast<char>(1 + random() % 255), static_cast<uint8_t>(random() % 256)};
  return screen;
}

// The largest difference in any one of red, green and blue: 0xAA5500 against 0xAF5F00 differs by
// 5, 10 and 0, which gives 10.
int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {16, 8, 0})
    most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

// PC colour order is blue-green-red, ANSI order red-green-blue; bright colours are 8 to 15.
uint32_t StockColourOfPc(int pc) {
  // Swaps bits 0 and 2 and keeps green and the bright bit. PC 6 (red and green) becomes ANSI 3,
  // and PC 1 (blue) becomes 4.
  return kStockAnsiPalette[(pc & 8) | (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2];
}

// Whether the terminal shows `attr` as the mode promises: 24-bit exactly, 256 within the palette's
// step, 16 as the terminal's usual colour, or, where that loses the pair's contrast, a background
// that keeps it; without colour, the terminal's own two, a light background reversed, a bright
// foreground bold, and underlined too on a light background.
bool ShowsColours(ColourMode mode, uint8_t attr, const MiniTerminal::Shown& shown) {
  const int fg = Foreground(attr), bg = Background(attr);
  // Blinking must match in every mode, also without colour.
  if (shown.blink != Blinks(attr)) return false;
  if (mode != ColourMode::None && (shown.bold || shown.underline || shown.reverse)) return false;
  switch (mode) {
    case ColourMode::None: {
      // Two examples: 0x1E, bright on blue, must be bold only; 0x7F, bright on light grey, must be
      // bold, underlined and reversed.
      const bool bright = fg >= 8, light = bg == 2 || bg == 3 || bg == 7;
      return shown.fg == kStockAnsiPalette[7] && shown.bg == kStockAnsiPalette[0] &&
             shown.bold == bright && shown.underline == (bright && light) && shown.reverse == light;
    }
    case ColourMode::TrueColour: return shown.fg == kPcPalette[fg] && shown.bg == kPcPalette[bg];
    case ColourMode::Indexed256:
      return ChannelDistance(shown.fg, kPcPalette[fg]) <= 10 &&
             ChannelDistance(shown.bg, kPcPalette[bg]) <= 10;
    case ColourMode::Ansi16: {
      if (shown.fg != StockColourOfPc(fg)) return false;
      if (shown.bg == StockColourOfPc(bg)) return true;
      // The contrast asked for is the PC pair's own, but at most 3. For a PC pair of 5 to 1,
      // another background passes only if the usual colours would give less than 2.1 and the
      // colours shown give at least 3.
      const double pc = std::min(3.0, ContrastRatio(kPcPalette[fg], kPcPalette[bg]));
      return ContrastRatio(StockColourOfPc(fg), StockColourOfPc(bg)) < 0.7 * pc &&
             ContrastRatio(shown.fg, shown.bg) >= pc;
    }
  }
  return false;
}

void ExpectShows(const MiniTerminal& terminal, const TextScreen& screen, ColourMode mode,
                 const char* when) {
  // Only the first three differing cells are reported, so that a wholly wrong frame doesn't bury
  // the log in failures.
  int wrong = 0;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = screen.At(column, row);
      const bool same = terminal.CharAt(column, row) == cell.ch &&
                        ShowsColours(mode, cell.attr, terminal.ColoursAt(column, row));
      if (!same && ++wrong <= 3)
        ADD_FAILURE() << when << ": cell " << column << "," << row << " differs";
    }
  EXPECT_FALSE(terminal.overran) << when;
}

TEST(ScreenRenderer, RepaintsInFullThenWritesOnlyWhatChanged) {
  for (const ColourMode mode :
       {ColourMode::Ansi16, ColourMode::Indexed256, ColourMode::TrueColour, ColourMode::None}) {
    SCOPED_TRACE(mode == ColourMode::Ansi16       ? "16 colours"
                 : mode == ColourMode::Indexed256 ? "256 colours"
                 : mode == ColourMode::None       ? "no colour"
                                                  : "24-bit colours");
    // The fixed seed is set anew for each mode, so all modes draw the same screens and a failure
    // can be repeated.
    std::mt19937 random(7);
    ScreenRenderer renderer(mode);
    MiniTerminal terminal;
    TextScreen screen = RandomScreen(random);
    std::string out;
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, mode, "first frame");
    // The count proves that the first frame writes each cell exactly once, blanks included, and
    // doesn't lean on a clear.
    EXPECT_EQ(terminal.cellsWritten, kColumns * kRows);

    // Every cell changes: every cell is written, once.
    screen = RandomScreen(random);
    for (Cell& cell : screen.cells) cell.ch = static_cast<char>(cell.ch == 'A' ? 'B' : 'A');
    terminal.cellsWritten = 0;
    out.clear();
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, mode, "all changed");
    EXPECT_EQ(terminal.cellsWritten, kColumns * kRows);

    // Scattered changes, a colour change alone among them: only those cells.
    const std::vector<std::pair<int, int>> changed = {{1, 1},   {80, 1},  {2, 1},
                                                      {40, 13}, {80, 25}, {1, 25}};
    // The cells hold 'A' or 'B' from the frame before, so flipping this bit gives 0x01 or 0x02,
    // which both have a glyph, and never byte 0.
    for (const auto& [column, row] : changed) screen.At(column, row).ch ^= 0x40;
    // The top bit is the blink bit, which shows in all four modes, so this cell has to be written
    // again even without colour.
    screen.At(10, 10).attr ^= 0x80;
    terminal.cellsWritten = 0;
    out.clear();
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, mode, "a few changed");
    // Six characters and one attribute make seven cells. Rewriting unchanged cells between two
    // changes would raise the count.
    EXPECT_EQ(terminal.cellsWritten, static_cast<int>(changed.size()) + 1);

    // Nothing changed: nothing at all is written.
    out.clear();
    renderer.Render(screen, out);
    // Not even a cursor move or a colour sequence may be sent for an unchanged screen.
    EXPECT_EQ(out, "");

    // After Invalidate the terminal is unknown: everything again.
    renderer.Invalidate();
    // A new terminal knows nothing of the earlier frames, so a cell the renderer still took as
    // drawn would show up as wrong.
    MiniTerminal fresh;
    out.clear();
    renderer.Render(screen, out);
    fresh.Feed(out);
    ExpectShows(fresh, screen, mode, "after Invalidate");
  }
}

TEST(ScreenRenderer, ALargerWindowShowsTheScreenInItsMiddleBlackAround) {
  ScreenRenderer renderer(ColourMode::Ansi16);
  TextScreen screen;
  for (Cell& cell : screen.cells) cell = Cell{'.', 0x17};
  screen.At(1, 1).ch = 'A';
  screen.At(80, 25).ch = 'Z';
  renderer.SetWindow(121, 40);  // 41 columns and 15 rows to spare: 20 left, 7 above
  std::string out;
  renderer.Render(screen, out);
  const testing::TerminalCells cells = testing::PaintTerminal(out, 121, 40, "unwritten");
  EXPECT_FALSE(cells.overflow);
  // These positions count from 0 while the screen's count from 1: its corner (1, 1) lands at 20, 7
  // and (80, 25) at 20 + 79, 7 + 24.
  EXPECT_EQ(cells.TextAt(20, 7), "A");
  EXPECT_EQ(cells.TextAt(99, 31), "Z");
  for (int row = 0; row < 40; ++row)
    for (int column = 0; column < 121; ++column) {
      const bool screenCell = column >= 20 && column < 100 && row >= 7 && row < 32;
      const std::size_t at = static_cast<std::size_t>(row) * 121 + column;
      if (screenCell) {
        ASSERT_NE(cells.text[at], " ") << column << "," << row;
      } else {
        ASSERT_EQ(cells.text[at], " ") << column << "," << row << ": a blank written";
        ASSERT_TRUE(cells.black[at]) << column << "," << row << ": black";
      }
    }
  // Changes and the cursor land in the screen's place too.
  screen.At(2, 1).ch = 'B';
  screen.cursorColumn = 5;
  screen.cursorRow = 3;
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  out.clear();
  renderer.Render(screen, out);
  // Escape sequences give the row first and count from 1. Cell (2, 1) lands in row 7 + 1 and
  // column 20 + 2, and the cursor at (5, 3) in row 10 and column 25.
  EXPECT_NE(out.find("\x1b[8;22H"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[10;25H"), std::string::npos) << out;
  // The window at 80 x 25 again: the screen at the top left, drawn anew.
  renderer.SetWindow(80, 25);
  out.clear();
  renderer.Render(screen, out);
  const testing::TerminalCells small = testing::PaintTerminal(out, 80, 25);
  EXPECT_FALSE(small.overflow);
  EXPECT_EQ(small.TextAt(0, 0), "A");
  EXPECT_EQ(small.TextAt(79, 24), "Z");
}

TEST(ScreenRenderer, ColoursOfThePcPaletteInSixteenColours) {
  // PC colour order is blue-green-red, ANSI order red-green-blue; bright colours are 90-97.
  struct Case {
    // The low four bits are the foreground, the next three the background and the top one
    // blinking. 0xCF is thus bright white (97) on red (PC 4, ANSI 41) with blink (5).
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x17, "\x1b[0;37;44m"},   {0x1E, "\x1b[0;93;44m"}, {0x04, "\x1b[0;31;40m"},
      {0x06, "\x1b[0;33;40m"},   {0x09, "\x1b[0;94;40m"}, {0x70, "\x1b[0;30;47m"},
      {0xCF, "\x1b[0;97;41;5m"}, {0x40, "\x1b[0;30;41m"},
  };
  for (const Case& c : cases) {
    ScreenRenderer renderer(ColourMode::Ansi16);
    std::string warmUp;
    TextScreen screen;
    // The full first frame goes into a string of its own, so the sequence looked for below can
    // only come from the one changed cell.
    renderer.Render(screen, warmUp);
    screen.At(5, 5) = Cell{'x', c.attr};
    std::string out;
    renderer.Render(screen, out);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << "attr " << int(c.attr) << " gave " << out;
  }
  ScreenRenderer exact(ColourMode::TrueColour);
  TextScreen screen;
  screen.At(1, 1) = Cell{'x', 0x16};
  std::string out;
  exact.Render(screen, out);
  // Brown on blue in the PC palette's exact values, 170, 85, 0 on 0, 0, 170, where sixteen colours
  // leave the shade to the terminal.
  EXPECT_NE(out.find("\x1b[0;38;2;170;85;0;48;2;0;0;170m"), std::string::npos) << out;
}

TEST(ScreenRenderer, CursorPositionVisibilityAndShape) {
  ScreenRenderer renderer(ColourMode::Ansi16);
  MiniTerminal terminal;
  TextScreen screen;
  screen.cursorColumn = 12;
  screen.cursorRow = 7;
  std::string out;
  renderer.Render(screen, out);
  terminal.Feed(out);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorShape, 3) << "start 6, end 7: an underline";
  // Drawing moves the terminal's cursor as well, so the move to the screen's cursor has to come
  // after the last cell.
  EXPECT_EQ(std::pair(terminal.column, terminal.row), std::pair(12, 7));

  screen.cursorStart = 0;  // 0..7: a block
  screen.cursorColumn = 3;
  out.clear();
  renderer.Render(screen, out);
  terminal.Feed(out);
  EXPECT_EQ(terminal.cursorShape, 1);
  EXPECT_EQ(std::pair(terminal.column, terminal.row), std::pair(3, 7));

  // Hidden (start 255 or bit 5): ?25l; cells drawn meanwhile move the terminal's cursor, so it is
  // put back when it shows again even if the screen's cursor stayed.
  screen.cursorStart = 255;
  // Drawing this cell leaves the terminal's cursor away from (3, 7), which makes the check after
  // showing it again meaningful.
  screen.At(70, 20).ch = 'z';
  out.clear();
  renderer.Render(screen, out);
  terminal.Feed(out);
  EXPECT_FALSE(terminal.cursorVisible);
  screen.cursorStart = 6;
  out.clear();
  renderer.Render(screen, out);
  terminal.Feed(out);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorShape, 3);
  // The screen's cursor hasn't moved since it was hidden, so comparing its old and new position
  // isn't enough to decide whether a move must be sent.
  EXPECT_EQ(std::pair(terminal.column, terminal.row), std::pair(3, 7));
}

TEST(Cp437, EveryByteIsOneGlyphAndUpperHalfMapsBack) {
  std::map<std::string, int> seen;
  for (int byte = 1; byte < 255; ++byte) {
    const std::string glyph(Cp437ToUtf8(static_cast<uint8_t>(byte)));
    EXPECT_FALSE(glyph.empty());
    // The insertion fails when the glyph is already there, which would leave no single byte to map
    // it back to.
    EXPECT_TRUE(seen.emplace(glyph, byte).second) << "byte " << byte << " shares its glyph";
  }
  EXPECT_EQ(Cp437ToUtf8(0xC9), "\u2554");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  for (int byte = 0x80; byte < 0xFF; ++byte) {
    const std::string glyph(Cp437ToUtf8(static_cast<uint8_t>(byte)));
    char32_t cp = 0;
    // Decodes the UTF-8 by hand, two bytes or else three: E2 95 94 gives 0x2000, 0x540 and 0x14,
    // together U+2554, which must map back to 0xC9.
    if (glyph.size() == 2) cp = (glyph[0] & 0x1F) << 6 | (glyph[1] & 0x3F);
    else cp = (glyph[0] & 0x0F) << 12 | (glyph[1] & 0x3F) << 6 | (glyph[2] & 0x3F);
    EXPECT_EQ(Cp437FromCodePoint(cp), byte);
  }
  // A character outside the code page gives -1, which no byte value can be mistaken for, and ASCII
  // letters map to themselves.
  EXPECT_EQ(Cp437FromCodePoint(U'€'), -1);
  EXPECT_EQ(Cp437FromCodePoint(U'a'), 'a');
}

}  // namespace
}  // namespace vampires
