// The graphics layer: opening, lines with both ends, pixels, text in the 8 x 8 font, clipping.
#include "common/graphics.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/font8x8.hpp"
#include "tests/support/scripted_run.hpp"

namespace vampires {
namespace {

using testing::ConsoleFixture;
using testing::RunScripted;

// The set pixels of the framebuffer as (x, y) pairs, with their colour.
std::vector<std::tuple<int, int, int>> SetPixels(const Framebuffer& fb) {
  std::vector<std::tuple<int, int, int>> set;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      if (fb.At(x, y) != 0) set.emplace_back(x, y, fb.At(x, y));
  return set;
}

class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() : graphics_(fixture_.con()) {
    int16_t driver = 0;
    int16_t mode = 0;
    graphics_.DetectAdapter(driver, mode);
    graphics_.Open(driver, mode, "");
  }
  const Framebuffer& fb() { return fixture_.con().display().graphics; }

  ConsoleFixture fixture_;
  Graphics graphics_;
};

TEST_F(GraphicsTest, OpenClearsToBlackWithColour15AndCloseReturnsToTheTextScreen) {
  Console& con = fixture_.con();
  graphics_.SetPixel(5, 5, 14);
  graphics_.WriteTextAt(0, 0, "x");
  graphics_.Close();
  con.WriteText("kept");
  const TextScreen before = con.screen();
  int16_t driver = 0;
  int16_t mode = 0;
  graphics_.DetectAdapter(driver, mode);
  graphics_.Open(driver, mode, "");
  EXPECT_TRUE(con.display().graphicsMode);
  EXPECT_TRUE(SetPixels(fb()).empty());
  EXPECT_TRUE(fb().texts.empty());
  EXPECT_EQ(graphics_.drawingColour(), 15);
  graphics_.Close();
  EXPECT_FALSE(con.display().graphicsMode);
  EXPECT_EQ(con.screen(), before);
}

TEST_F(GraphicsTest, LinesIncludeBothEndsWhicheverWayTheyAreDrawn) {
  const struct {
    int x1, y1, x2, y2;
    std::size_t pixels;
  } lines[] = {
      {25, 3, 25, 460, 458}, {25, 460, 630, 460, 606}, {0, 0, 9, 9, 10},
      {9, 0, 0, 9, 10},      {100, 100, 100, 100, 1},  {10, 20, 30, 25, 21},
  };
  for (const auto& l : lines) {
    graphics_.Open(Graphics::kFramebufferDriver, Graphics::kMode640x480x16, "");
    graphics_.DrawLine(l.x1, l.y1, l.x2, l.y2);
    const auto forward = SetPixels(fb());
    EXPECT_EQ(forward.size(), l.pixels) << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2;
    EXPECT_EQ(fb().At(l.x1, l.y1), 15);
    EXPECT_EQ(fb().At(l.x2, l.y2), 15);
    graphics_.Open(Graphics::kFramebufferDriver, Graphics::kMode640x480x16, "");
    graphics_.DrawLine(l.x2, l.y2, l.x1, l.y1);
    EXPECT_EQ(SetPixels(fb()), forward) << "reversed";
  }
}

TEST_F(GraphicsTest, DrawingOffTheScreenChangesNothing) {
  graphics_.SetPixel(7, 7, 14);
  const Framebuffer before = fb();
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {-1, 0}, {640, 0}, {0, -1}, {0, 480}, {32767, 32767}, {-32768, -32768}})
    graphics_.SetPixel(x, y, 14);
  graphics_.DrawLine(-500, -10, 1000, -10);
  graphics_.DrawLine(700, 0, 700, 479);
  EXPECT_EQ(fb().pixels, before.pixels);

  // A line running off the screen keeps the part on it.
  graphics_.DrawLine(-10, 200, 10, 200);
  EXPECT_EQ(SetPixels(fb()).size(), 1u + 11u);
  graphics_.WriteTextAt(636, 476, "MM");
  EXPECT_EQ(fb().At(637, 477), 15);  // the glyph's pixels inside the screen still show
}

TEST_F(GraphicsTest, TextSetsOnlyTheGlyphPixelsInTheDrawingColour) {
  graphics_.SetPixel(300, 200, 14);  // a clear pixel of the glyph's cell keeps its colour
  graphics_.WriteTextAt(300, 200, "0A");
  for (int i = 0; i < 2; ++i) {
    const Glyph& glyph = GlyphOf("0A"[i]);
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const int x = 300 + 8 * i + column;
        const int y = 200 + row;
        const bool set = glyph[row] & (0x80 >> column);
        const int expected = set ? 15 : (x == 300 && y == 200 ? 14 : 0);
        EXPECT_EQ(fb().At(x, y), expected) << "char " << i << " at " << column << "," << row;
      }
  }
  ASSERT_EQ(fb().texts.size(), 1u);
  EXPECT_EQ(fb().texts[0], (PlacedText{300, 200, 15, "0A"}));
}

TEST(FontTest, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<Glyph> seen;
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    const Glyph& glyph = GlyphOf(static_cast<char>(c));
    const bool empty = glyph == Glyph{};
    EXPECT_EQ(empty, c == ' ') << "character " << c;
    EXPECT_TRUE(seen.insert(glyph).second) << "character " << c << " looks like another";
  }
  EXPECT_EQ(GlyphOf('\x1f'), Glyph{});
  EXPECT_EQ(GlyphOf('\x7f'), Glyph{});
  EXPECT_EQ(GlyphOf('\xe9'), Glyph{});
}

TEST(GraphicsNotOpenTest, DrawingWithGraphicsClosedEndsTheProgramWithStatus1) {
  const auto result = RunScripted(
      [](Console& con) {
        Graphics graphics(con);
        graphics.Open(0, 0, "");  // no such driver: graphics stay closed
        graphics.SetPixel(1, 1, 14);
      },
      "");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.lastText().RowText(1).find("graphics not opened"), std::string::npos);
}

}  // namespace
}  // namespace vampires
