#include "frontends/terminal/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "frontends/terminal/cp437.hpp"
#include "common/framebuffer.hpp"

namespace vampires {
namespace {

// Just enough of a terminal to replay what the renderer writes: cursor moves, clear, SGR colours
// and blink, cursor visibility and shape, UTF-8 glyphs. Counts the cells written.
class MiniTerminal {
 public:
  MiniTerminal() { cells_.assign(kColumns * kRows, Cell{'?', 0x00}); }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      std::size_t length = 1;
      const auto lead = static_cast<uint8_t>(bytes[i]);
      if (lead >= 0xF0) length = 4;
      else if (lead >= 0xE0) length = 3;
      else if (lead >= 0xC0) length = 2;
      Put(bytes.substr(i, length));
      i += length;
    }
  }

  Cell At(int column, int row) const { return cells_[(row - 1) * kColumns + column - 1]; }
  int cellsWritten = 0;
  int column = 1, row = 1;
  bool cursorVisible = true;
  int cursorShape = 0;
  bool overran = false;  // a glyph written past column 80

 private:
  void Put(const std::string& glyph) {
    static const std::map<std::string, uint8_t> bytes = [] {
      std::map<std::string, uint8_t> m;
      for (int b = 255; b >= 1; --b) m[std::string(Cp437ToUtf8(static_cast<uint8_t>(b)))] = static_cast<uint8_t>(b);
      return m;
    }();
    if (column > kColumns || row > kRows) {
      overran = true;
      return;
    }
    const auto found = bytes.find(glyph);
    ASSERT_NE(found, bytes.end()) << "unknown glyph";
    cells_[(row - 1) * kColumns + column - 1] = Cell{static_cast<char>(found->second), attr_};
    ++cellsWritten;
    ++column;
  }

  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') numbers.push_back(0);
      else if (c >= '0' && c <= '9') numbers.back() = numbers.back() * 10 + (c - '0');
    }
    return numbers;
  }

  static int PcFromRgb(int r, int g, int b) {
    const uint32_t rgb = static_cast<uint32_t>(r << 16 | g << 8 | b);
    for (int i = 0; i < 16; ++i)
      if (kPcPalette[i] == rgb) return i;
    ADD_FAILURE() << "colour not of the palette";
    return 0;
  }

  void Csi(const std::string& params, char final) {
    const std::vector<int> n = Numbers(params);
    if (final == 'H') {
      row = n[0];
      column = n.size() > 1 ? n[1] : 1;
    } else if (final == 'J') {
      ASSERT_EQ(n[0], 2);
      for (Cell& c : cells_) c = Cell{' ', 0x07};
    } else if (final == 'q') {
      cursorShape = n[0];
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(params, "?25");
      cursorVisible = final == 'h';
    } else if (final == 'm') {
      int fg = 7, bg = 0, blink = 0;
      for (std::size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        const auto ansiToPc = [](int a) { return ((a & 1) << 2) | (a & 2) | ((a & 4) >> 2); };
        if (v >= 30 && v <= 37) fg = ansiToPc(v - 30);
        else if (v >= 90 && v <= 97) fg = 8 + ansiToPc(v - 90);
        else if (v >= 40 && v <= 47) bg = ansiToPc(v - 40);
        else if (v == 5) blink = 0x80;
        else if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          const int pc = PcFromRgb(n[k + 2], n[k + 3], n[k + 4]);
          (v == 38 ? fg : bg) = pc;
          k += 4;
        }
      }
      attr_ = static_cast<uint8_t>(blink | bg << 4 | fg);
    } else {
      FAIL() << "unexpected CSI final " << final;
    }
  }

  std::vector<Cell> cells_;
  uint8_t attr_ = 0x07;
};

TextScreen RandomScreen(std::mt19937& random) {
  TextScreen screen;
  for (Cell& cell : screen.cells)
    cell = Cell{static_cast<char>(1 + random() % 255), static_cast<uint8_t>(random() % 256)};
  return screen;
}

void ExpectShows(const MiniTerminal& terminal, const TextScreen& screen, const char* when) {
  int wrong = 0;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      if (!(terminal.At(column, row) == screen.At(column, row)) && ++wrong <= 3)
        ADD_FAILURE() << when << ": cell " << column << "," << row << " differs";
  EXPECT_FALSE(terminal.overran) << when;
}

TEST(ScreenRenderer, RepaintsInFullThenWritesOnlyWhatChanged) {
  for (const ColourMode mode : {ColourMode::Ansi16, ColourMode::TrueColour}) {
    SCOPED_TRACE(mode == ColourMode::Ansi16 ? "16 colours" : "24-bit colours");
    std::mt19937 random(7);
    ScreenRenderer renderer(mode);
    MiniTerminal terminal;
    TextScreen screen = RandomScreen(random);
    std::string out;
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, "first frame");
    EXPECT_EQ(terminal.cellsWritten, kColumns * kRows);

    // Every cell changes: every cell is written, once.
    screen = RandomScreen(random);
    for (Cell& cell : screen.cells) cell.ch = static_cast<char>(cell.ch == 'A' ? 'B' : 'A');
    terminal.cellsWritten = 0;
    out.clear();
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, "all changed");
    EXPECT_EQ(terminal.cellsWritten, kColumns * kRows);

    // Scattered changes, a colour change alone among them: only those cells.
    const std::vector<std::pair<int, int>> changed = {{1, 1}, {80, 1}, {2, 1}, {40, 13}, {80, 25}, {1, 25}};
    for (const auto& [column, row] : changed) screen.At(column, row).ch ^= 0x40;
    screen.At(10, 10).attr ^= 0x80;
    terminal.cellsWritten = 0;
    out.clear();
    renderer.Render(screen, out);
    terminal.Feed(out);
    ExpectShows(terminal, screen, "a few changed");
    EXPECT_EQ(terminal.cellsWritten, static_cast<int>(changed.size()) + 1);

    // Nothing changed: nothing at all is written.
    out.clear();
    renderer.Render(screen, out);
    EXPECT_EQ(out, "");

    // After Invalidate the terminal is unknown: everything again.
    renderer.Invalidate();
    MiniTerminal fresh;
    out.clear();
    renderer.Render(screen, out);
    fresh.Feed(out);
    ExpectShows(fresh, screen, "after Invalidate");
  }
}

TEST(ScreenRenderer, ColoursOfThePcPaletteInSixteenColours) {
  // PC colour order is blue-green-red, ANSI order red-green-blue; bright colours are 90-97.
  struct Case { uint8_t attr; const char* sgr; } cases[] = {
      {0x17, "\x1b[0;37;44m"}, {0x1E, "\x1b[0;93;44m"}, {0x04, "\x1b[0;31;40m"},
      {0x06, "\x1b[0;33;40m"}, {0x09, "\x1b[0;94;40m"}, {0x70, "\x1b[0;30;47m"},
      {0xCF, "\x1b[0;97;41;5m"}, {0x40, "\x1b[0;30;41m"},
  };
  for (const Case& c : cases) {
    ScreenRenderer renderer(ColourMode::Ansi16);
    std::string warmUp;
    TextScreen screen;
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
  EXPECT_EQ(std::pair(terminal.column, terminal.row), std::pair(3, 7));
}

TEST(Cp437, EveryByteIsOneGlyphAndUpperHalfMapsBack) {
  std::map<std::string, int> seen;
  for (int byte = 1; byte < 255; ++byte) {
    const std::string glyph(Cp437ToUtf8(static_cast<uint8_t>(byte)));
    EXPECT_FALSE(glyph.empty());
    EXPECT_TRUE(seen.emplace(glyph, byte).second) << "byte " << byte << " shares its glyph";
  }
  EXPECT_EQ(Cp437ToUtf8(0xC9), "\u2554");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  for (int byte = 0x80; byte < 0xFF; ++byte) {
    const std::string glyph(Cp437ToUtf8(static_cast<uint8_t>(byte)));
    char32_t cp = 0;
    if (glyph.size() == 2) cp = (glyph[0] & 0x1F) << 6 | (glyph[1] & 0x3F);
    else cp = (glyph[0] & 0x0F) << 12 | (glyph[1] & 0x3F) << 6 | (glyph[2] & 0x3F);
    EXPECT_EQ(Cp437FromCodePoint(cp), byte);
  }
  EXPECT_EQ(Cp437FromCodePoint(U'€'), -1);
  EXPECT_EQ(Cp437FromCodePoint(U'a'), 'a');
}

}  // namespace
}  // namespace vampires
