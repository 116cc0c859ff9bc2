// The plot filling terminal windows of many sizes, in each means, decoded back as a terminal
// would draw it: every point of explore6's plot there, the labels whole (pixel exact at whole
// scales), every cell outside the picture black, and no braille dots beside the labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/font8x8.hpp"
#include "common/framebuffer.hpp"
#include "common/picture_map.hpp"
#include "explorers/explorer_programs.hpp"
#include "frontends/terminal/graphics_output.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/terminal_cells.hpp"
#include "tests/support/terminal_images.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

constexpr uint8_t kYellow = 14;

// explore6's plot of the real vamp6gph.dat, as the program draws it.
const Framebuffer& Explore6Plot() {
  static const Framebuffer plot = [] {
    testing::ScopedWorkDir dir;
    std::filesystem::copy_file(std::filesystem::path(VAMPIRES_RUN_DIR) / "vamp6gph.dat",
                               "vamp6gph.dat");
    const testing::ScriptedResult run = testing::RunScripted(RunExplore6, "PabcdefQx");
    for (const CapturedScreen& screen : run.screens)
      if (screen.graphics && screen.framebuffer) return *screen.framebuffer;
    ADD_FAILURE() << "explore6 showed no plot";
    return Framebuffer{};
  }();
  return plot;
}

struct Window {
  int columns, rows, cellWidth, cellHeight;
  TerminalGeometry geometry() const {
    return {columns, rows, columns * cellWidth, rows * cellHeight};
  }
};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Window& w) {
  return out << w.columns << "x" << w.rows << " cells of " << w.cellWidth << "x" << w.cellHeight;
}

// 6 x 13 is xterm's small default font; the others common ones.
const Window kWindows[] = {
    {80, 25, 6, 13},   {80, 25, 8, 16},  {80, 25, 10, 20}, {120, 40, 6, 13},  {120, 40, 8, 16},
    {120, 40, 10, 20}, {200, 60, 6, 13}, {200, 60, 9, 18}, {200, 60, 12, 24},
};

using testing::PaintTerminal;
using testing::TerminalCells;

// The window after `out`, checked to be erased first.
TerminalCells Paint(std::string_view out, int columns, int rows) {
  TerminalCells cells = PaintTerminal(out, columns, rows);
  EXPECT_TRUE(cells.cleared) << "the window is erased first";
  return cells;
}

// The PC colour of each pixel of the image a pixel means sent.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<int> colours;
  int At(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

DecodedImage Decode(GraphicsMeans means, const std::string& out) {
  DecodedImage image;
  if (means == GraphicsMeans::Sixel) {
    const auto decoded = testing::DecodeSixel(testing::SixelBody(out));
    EXPECT_TRUE(decoded) << decoded.error();
    const testing::SixelImage sixel = decoded ? *decoded : testing::SixelImage{};
    image = {sixel.width, sixel.height, sixel.registers};
  } else {
    const auto decoded = testing::DecodeKitty(out);
    EXPECT_TRUE(decoded) << decoded.error();
    const testing::RgbImage rgb = decoded ? *decoded : testing::RgbImage{};
    image.width = rgb.width;
    image.height = rgb.height;
    for (uint32_t pixel : rgb.rgb) {
      int colour = -1;
      for (int c = 0; c < 16; ++c)
        if (kPcPalette[c] == pixel) colour = c;
      image.colours.push_back(colour);
    }
  }
  return image;
}

// Whether the text's glyph pixels all show in its colour with the corner near (x, y).
bool TextShowsNear(const DecodedImage& image, const PlacedText& text, int x, int y) {
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -12; dx <= 12; ++dx) {
      bool whole = true;
      for (std::size_t i = 0; i < text.text.size() && whole; ++i) {
        const Glyph& glyph = GlyphOf(text.text[i]);
        for (int r = 0; r < 8 && whole; ++r)
          for (int c = 0; c < 8 && whole; ++c) {
            if (!(glyph[r] & (0x80 >> c))) continue;
            const int px = x + dx + 8 * static_cast<int>(i) + c, py = y + dy + r;
            whole = px >= 0 && py >= 0 && px < image.width && py < image.height &&
                    image.At(px, py) == text.colour;
          }
      }
      if (whole) return true;
    }
  return false;
}

TEST(GraphicsWindowTest, PixelMeansFillEveryWindowWithEveryPointAndWholeLabels) {
  const Framebuffer& plot = Explore6Plot();
  std::vector<std::pair<int, int>> points;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      if (plot.At(x, y) == kYellow) points.emplace_back(x, y);
  ASSERT_GT(points.size(), 100u) << "the 148 numbers' points, a few sharing a pixel";

  for (const GraphicsMeans means : {GraphicsMeans::Sixel, GraphicsMeans::Kitty})
    for (const Window& window : kWindows) {
      SCOPED_TRACE(::testing::Message()
                   << (means == GraphicsMeans::Sixel ? "sixel " : "kitty ") << window);
      std::string out;
      EncodeGraphicsFrame(plot, means, window.geometry(), out);
      const DecodedImage image = Decode(means, out);
      const TerminalGeometry g = window.geometry();
      ASSERT_LE(image.width, g.pixelWidth);
      ASSERT_LE(image.height, g.pixelHeight - window.cellHeight) << "the last row stays free";
      EXPECT_EQ(image.width * 3, image.height * 4) << "4:3";
      const int scale = image.width / kGraphicsWidth;
      if (g.pixelWidth >= 640 && g.pixelHeight - window.cellHeight >= 480) {
        // Whole steps: the largest that fits, and every pixel exact, labels included.
        EXPECT_EQ(image.width % kGraphicsWidth, 0);
        EXPECT_TRUE((scale + 1) * kGraphicsWidth > g.pixelWidth ||
                    (scale + 1) * kGraphicsHeight > g.pixelHeight - window.cellHeight)
            << "the largest whole step that fits";
        for (int y = 0; y < image.height; ++y)
          for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.At(x, y), plot.At(x / scale, y / scale)) << x << "," << y;
      } else {
        // Each point a yellow pixel where the picture's map puts it (the margins around the axes
        // keep their size), give or take the pixel rounding puts it in.
        const PictureMap map = MapPicture(plot, image.width, image.height, 1.0, 1.0);
        for (const auto& [x, y] : points) {
          const int sx = static_cast<int>(map.x.Map(x + 0.5));
          const int sy = static_cast<int>(map.y.Map(y + 0.5));
          bool shown = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              shown = shown || (sx + dx >= 0 && sy + dy >= 0 && sx + dx < image.width &&
                                sy + dy < image.height && image.At(sx + dx, sy + dy) == kYellow);
          EXPECT_TRUE(shown) << "the point at " << x << "," << y;
        }
        for (const PlacedText& text : plot.texts) {
          const auto [x, y] = map.PlaceText(text);
          EXPECT_TRUE(TextShowsNear(image, text, static_cast<int>(x), static_cast<int>(y)))
              << "the label \"" << text.text << "\" at its own size";
        }
      }
      // Every cell black, the picture centred within a cell.
      const TerminalCells cells = Paint(out, window.columns, window.rows);
      EXPECT_FALSE(cells.overflow);
      int notBlack = 0;
      for (std::size_t c = 0; c < cells.black.size(); ++c)
        notBlack += !cells.black[c] || cells.text[c].empty();
      EXPECT_EQ(notBlack, 0) << "cells left in the terminal's own background";
      const std::size_t place =
          out.rfind("H", out.find(means == GraphicsMeans::Sixel ? "\x1bP" : "\x1b_Ga=T"));
      const std::size_t csi = out.rfind("\x1b[", place);
      const std::string at = out.substr(csi + 2, place - csi - 2);
      const int row = std::stoi(at), column = std::stoi(at.substr(at.find(';') + 1));
      const int leftGap = (column - 1) * window.cellWidth;
      const int rightGap = g.pixelWidth - leftGap - image.width;
      EXPECT_LE(std::abs(leftGap - rightGap), 2 * window.cellWidth) << "centred across";
      const int topGap = (row - 1) * window.cellHeight;
      const int bottomGap = g.pixelHeight - window.cellHeight - topGap - image.height;
      EXPECT_LE(std::abs(topGap - bottomGap), 2 * window.cellHeight) << "centred down";
    }
}

// A text in white as the graphics layer writes one: its glyph pixels, and the text beside them.
void WriteText(Framebuffer& fb, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphOf(text[i]);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (glyph[r] & (0x80 >> c)) fb.At(x + 8 * static_cast<int>(i) + c, y + r) = 15;
  }
  fb.texts.push_back(PlacedText{x, y, 15, text});
}

TEST(GraphicsWindowTest, BrailleFillsEveryWindowWithTextsWholeAndNothingBesideThem) {
  Framebuffer sample;
  for (int y = 3; y <= 460; ++y) sample.At(25, y) = 15;
  for (int x = 25; x <= 630; ++x) sample.At(x, 460) = 15;
  WriteText(sample, 385, 350, "\"The Tallomere\"");
  WriteText(sample, 385, 370, "6 Digit Numbers");
  WriteText(sample, 48, 100, "1000");  // clear of the y axis, whose dots are the plot's
  sample.At(106, 92) = kYellow;
  for (const Window& window : kWindows) {
    SCOPED_TRACE(::testing::Message() << window);
    std::string out;
    EncodeGraphicsFrame(sample, GraphicsMeans::Braille, window.geometry(), out);
    const TerminalCells cells = Paint(out, window.columns, window.rows);
    EXPECT_FALSE(cells.overflow);
    for (std::size_t c = 0; c < cells.text.size(); ++c)
      ASSERT_TRUE(cells.black[c] && !cells.text[c].empty()) << "cell " << c << " not black";
    for (const PlacedText& text : sample.texts) {
      int found = -1;
      std::size_t at = 0;
      for (int r = 0; r < window.rows && found < 0; ++r)
        if ((at = cells.Row(r).find(text.text)) != std::string::npos) found = r;
      ASSERT_GE(found, 0) << "\"" << text.text << "\" whole on one row";
      // Blank beside it, above and below: no dots left from the font's pixels.
      const int first = static_cast<int>(at), last = first + static_cast<int>(text.text.size());
      for (int r = found - 1; r <= found + 1; ++r)
        for (int c = first - 1; c <= last; ++c) {
          if (r < 0 || r >= window.rows || c < 0 || c >= window.columns) continue;
          if (r == found && c >= first && c < last) continue;
          EXPECT_NE(cells.Row(r)[c], '#')
              << "dots beside \"" << text.text << "\" at " << c << "," << r;
        }
    }
  }
}

// The axes of a picture as its pixels show them: the column and the row with the longest run of
// white, each with that run's first and last pixel.
struct Axes {
  int column = -1, columnTop = 0, columnBottom = -1;
  int row = -1, rowLeft = 0, rowRight = -1;
  bool On(int x, int y) const {
    return (x == column && y >= columnTop && y <= columnBottom) ||
           (y == row && x >= rowLeft && x <= rowRight);
  }
};
template <typename IsWhite>
Axes FindAxes(int width, int height, IsWhite white) {
  Axes axes;
  int longest = 0;
  for (int x = 0; x < width; ++x)
    for (int y = 0, run = 0; y < height; ++y) {
      run = white(x, y) ? run + 1 : 0;
      if (run > longest) longest = run, axes.column = x, axes.columnBottom = y;
    }
  axes.columnTop = axes.columnBottom - longest + 1;
  longest = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0, run = 0; x < width; ++x) {
      run = white(x, y) ? run + 1 : 0;
      if (run > longest) longest = run, axes.row = y, axes.rowRight = x;
    }
  axes.rowLeft = axes.rowRight - longest + 1;
  return axes;
}

// The same for terminal cells: the longest run of cells of axis dots, which may pass through the
// characters of a label standing on the axis (a run starts and ends with dots).
template <typename IsDots, typename IsCharacter>
Axes FindCellAxes(int columns, int rows, IsDots dots, IsCharacter character) {
  Axes axes;
  const auto longestRun = [&](int lines, int length, auto cell, int& line, int& first, int& last) {
    int longest = 0;
    for (int l = 0; l < lines; ++l)
      for (int i = 0, start = -1, end = -1; i <= length; ++i) {
        const bool isDots = i < length && cell(l, i, true);
        if (isDots && start < 0) start = i;
        if (isDots) end = i;
        if (i == length || (!isDots && !cell(l, i, false))) {
          if (start >= 0 && end - start + 1 > longest)
            longest = end - start + 1, line = l, first = start, last = end;
          start = end = -1;
        }
      }
  };
  longestRun(
      columns, rows,
      [&](int c, int r, bool wantDots) { return wantDots ? dots(c, r) : character(c, r); },
      axes.column, axes.columnTop, axes.columnBottom);
  longestRun(
      rows, columns,
      [&](int r, int c, bool wantDots) { return wantDots ? dots(c, r) : character(c, r); },
      axes.row, axes.rowLeft, axes.rowRight);
  return axes;
}

// Whether the glyph pixel (column c, row r) of character i of `text` at (x, y) is set.
bool GlyphPixel(const PlacedText& text, std::size_t i, int r, int c) {
  return GlyphOf(text.text[i])[r] & (0x80 >> c);
}

// Where the text shows whole at its own size, searched around where an even scaling would put it,
// clear of the places of texts found before; nothing where it does not show whole.
std::optional<std::pair<int, int>> FindText(const DecodedImage& image, const PlacedText& text,
                                            std::vector<std::array<int, 4>>& taken) {
  const int width = 8 * static_cast<int>(text.text.size());
  const int guessX = text.x * image.width / kGraphicsWidth;
  const int guessY = text.y * image.height / kGraphicsHeight;
  std::optional<std::pair<int, int>> best;
  int bestDistance = 0;
  for (int y = std::max(0, guessY - 40); y <= std::min(image.height - 8, guessY + 40); ++y)
    for (int x = std::max(0, guessX - 60); x <= std::min(image.width - width, guessX + 60); ++x) {
      bool clear = true;
      for (const auto& box : taken)
        clear = clear && (x + width <= box[0] || x >= box[2] || y + 8 <= box[1] || y >= box[3]);
      bool whole = clear;
      for (std::size_t i = 0; i < text.text.size() && whole; ++i)
        for (int r = 0; r < 8 && whole; ++r)
          for (int c = 0; c < 8 && whole; ++c)
            if (GlyphPixel(text, i, r, c))
              whole = image.At(x + 8 * static_cast<int>(i) + c, y + r) == text.colour;
      const int distance = std::abs(x - guessX) + std::abs(y - guessY);
      if (whole && (!best || distance < bestDistance))
        best = std::pair(x, y), bestDistance = distance;
    }
  if (best) taken.push_back({best->first, best->second, best->first + width, best->second + 8});
  return best;
}

// The plot's texts, the longest first: a short label ("0") is sought only where no longer one is.
std::vector<PlacedText> LongestFirst(const Framebuffer& plot) {
  std::vector<PlacedText> texts = plot.texts;
  std::stable_sort(texts.begin(), texts.end(), [](const PlacedText& a, const PlacedText& b) {
    return a.text.size() > b.text.size();
  });
  return texts;
}

TEST(GraphicsWindowTest, ShrunkPixelPlotsKeepTheLabelsOffTheAxesAndInsideTheEdges) {
  const Framebuffer& plot = Explore6Plot();
  const Axes full =
      FindAxes(kGraphicsWidth, kGraphicsHeight, [&](int x, int y) { return plot.At(x, y) == 15; });
  ASSERT_EQ(full.column, 25);
  ASSERT_EQ(full.row, 460);
  int shrunk = 0;
  for (const GraphicsMeans means : {GraphicsMeans::Sixel, GraphicsMeans::Kitty})
    for (const Window& window : kWindows) {
      SCOPED_TRACE(::testing::Message()
                   << (means == GraphicsMeans::Sixel ? "sixel " : "kitty ") << window);
      std::string out;
      EncodeGraphicsFrame(plot, means, window.geometry(), out);
      const DecodedImage image = Decode(means, out);
      if (image.width >= kGraphicsWidth) continue;  // whole steps: every pixel exact, above
      ++shrunk;
      const Axes axes =
          FindAxes(image.width, image.height, [&](int x, int y) { return image.At(x, y) == 15; });
      std::vector<std::array<int, 4>> taken;
      for (const PlacedText& text : LongestFirst(plot)) {
        SCOPED_TRACE(text.text);
        const auto at = FindText(image, text, taken);
        ASSERT_TRUE(at) << "whole, none of it cut at an edge";
        // A glyph pixel on an axis is one that lies on it in the full-size plot too.
        for (std::size_t i = 0; i < text.text.size(); ++i)
          for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
              if (!GlyphPixel(text, i, r, c)) continue;
              const int column = 8 * static_cast<int>(i) + c;
              if (axes.On(at->first + column, at->second + r)) {
                EXPECT_TRUE(full.On(text.x + column, text.y + r))
                    << "pixel " << column << "," << r << " on an axis only when shrunk";
              }
            }
      }
    }
  EXPECT_GE(shrunk, 2) << "xterm's small font and 8 x 16 cells give pictures below full size";
}

TEST(GraphicsWindowTest, BraillePlotsKeepTheLabelsOffTheAxesAndInsideTheEdges) {
  const Framebuffer& plot = Explore6Plot();
  const Axes full =
      FindAxes(kGraphicsWidth, kGraphicsHeight, [&](int x, int y) { return plot.At(x, y) == 15; });
  for (const Window& window : kWindows) {
    SCOPED_TRACE(::testing::Message() << window);
    std::string out;
    EncodeGraphicsFrame(plot, GraphicsMeans::Braille, window.geometry(), out);
    const TerminalCells cells = Paint(out, window.columns, window.rows);
    // The axes as cells of white braille dots, with the characters a label put among them.
    const auto at = [&](int column, int row) {
      return static_cast<std::size_t>(row) * window.columns + column;
    };
    const auto dots = [&](int column, int row) {
      return cells.text[at(column, row)].size() == 3 && cells.Foreground(at(column, row)) == 97;
    };
    const auto character = [&](int column, int row) {
      return cells.text[at(column, row)].size() == 1 && cells.text[at(column, row)] != " ";
    };
    const Axes axes = FindCellAxes(window.columns, window.rows, dots, character);
    std::vector<bool> used(cells.text.size());
    for (const PlacedText& text : LongestFirst(plot)) {
      SCOPED_TRACE(text.text);
      // The label as characters on one row, in cells no longer label has.
      int row = -1, column = -1;
      for (int r = 0; r < window.rows && row < 0; ++r) {
        const std::string line = cells.Row(r);
        for (std::size_t at = line.find(text.text); at != std::string::npos && row < 0;
             at = line.find(text.text, at + 1)) {
          bool free = true;
          for (std::size_t i = 0; i < text.text.size(); ++i)
            free = free && !used[static_cast<std::size_t>(r) * window.columns + at + i];
          if (free) row = r, column = static_cast<int>(at);
        }
      }
      ASSERT_GE(row, 0) << "whole on one row, none of it cut at an edge";
      for (std::size_t i = 0; i < text.text.size(); ++i) {
        used[static_cast<std::size_t>(row) * window.columns + column + i] = true;
        // Where an axis runs through the character's cell, the character's glyph meets that axis
        // in the full-size plot too.
        const int c = column + static_cast<int>(i);
        if (!axes.On(c, row)) continue;
        bool meets = false;
        for (int r = 0; r < 8; ++r)
          for (int x = 0; x < 8; ++x)
            meets = meets || full.On(text.x + 8 * static_cast<int>(i) + x, text.y + r);
        EXPECT_TRUE(meets) << "character " << i << " on an axis only in braille, cell " << c << ","
                           << row << " (axes: column " << axes.column << " rows " << axes.columnTop
                           << "-" << axes.columnBottom << ", row " << axes.row << " columns "
                           << axes.rowLeft << "-" << axes.rowRight << ")\n"
                           << cells.Row(row - 1) << "\n"
                           << cells.Row(row) << "\n"
                           << cells.Row(row + 1);
      }
    }
  }
}

TEST(GraphicsWindowTest, AReportedSizeOfGigabytesIsCapped) {
  const Framebuffer& plot = Explore6Plot();
  std::string sixel;
  EncodeGraphicsFrame(plot, GraphicsMeans::Sixel, TerminalGeometry{80, 25, 65535, 65535}, sixel);
  EXPECT_NE(sixel.find("\"1;1;5120;3840"), std::string::npos) << "8 x 640 x 480 at the most";
  EXPECT_LT(sixel.size(), 40'000'000u);
  std::string braille;
  EncodeGraphicsFrame(plot, GraphicsMeans::Braille, TerminalGeometry{65535, 65535, 65535, 65535},
                      braille);
  EXPECT_LT(braille.size(), 2'000'000u) << "8 x 80 x 25 cells at the most";
  std::string kitty;
  EncodeGraphicsFrame(plot, GraphicsMeans::Kitty, TerminalGeometry{65535, 65535, 65535, 65535},
                      kitty);
  EXPECT_LT(kitty.size(), 90'000'000u);
}

}  // namespace
}  // namespace vampires
