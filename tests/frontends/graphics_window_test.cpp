// The plot filling terminal windows of many sizes, in each means, decoded back as a terminal
// would draw it: every point of explore6's plot there, the labels whole (pixel exact at whole
// scales), every cell outside the picture black, and no braille dots beside the labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/font8x8.hpp"
#include "common/framebuffer.hpp"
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
        // Each point a yellow pixel where it falls, give or take the pixel rounding puts it in.
        for (const auto& [x, y] : points) {
          const int sx = x * image.width / kGraphicsWidth, sy = y * image.height / kGraphicsHeight;
          bool shown = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              shown = shown || (sx + dx >= 0 && sy + dy >= 0 && sx + dx < image.width &&
                                sy + dy < image.height && image.At(sx + dx, sy + dy) == kYellow);
          EXPECT_TRUE(shown) << "the point at " << x << "," << y;
        }
        for (const PlacedText& text : plot.texts)
          EXPECT_TRUE(TextShowsNear(image, text, text.x * image.width / kGraphicsWidth,
                                    text.y * image.height / kGraphicsHeight))
              << "the label \"" << text.text << "\" at its own size";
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
