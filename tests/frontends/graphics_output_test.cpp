// The terminal's graphics: choosing the means from the terminal's replies, scaling, and the sixel,
// kitty and braille encodings decoded back to what a terminal would show.
#include "frontends/terminal/graphics_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/terminal_cells.hpp"
#include "tests/support/terminal_images.hpp"

namespace vampires {
namespace {

TEST(GraphicsMeansTest, ChosenFromTheRepliesOrForced) {
  // Carries the image id of the query, i=31. By itself it is not a complete set of replies, since
  // the answer to the device attributes request is still to come.
  const std::string kittyReply = "\x1b_Gi=31;OK\x1b\\";
  const struct {
    std::string replies;
    // Null when nothing is forced. A given name beats the replies: "braille" wins over attributes
    // that list 4, and "kitty" over no reply at all.
    const char* forced;
    GraphicsMeans means;
  } cases[] = {
      {"\x1b[?62;4;6;22c", nullptr, GraphicsMeans::Sixel},
      {"\x1b[?4c", nullptr, GraphicsMeans::Sixel},
      {"\x1b[?64;1;2;6;9;15;18;21;22c", nullptr, GraphicsMeans::Braille},
      {"\x1b[?62;14;44c", nullptr, GraphicsMeans::Braille},  // 14 and 44 are not 4
      {"\x1b[?1;2c", nullptr, GraphicsMeans::Braille},
      {"", nullptr, GraphicsMeans::Braille},
      {kittyReply + "\x1b[?62;c", nullptr, GraphicsMeans::Kitty},
      {kittyReply + "\x1b[?62;4c", nullptr, GraphicsMeans::Kitty},
      {"\x1b[?62;4c" + kittyReply, nullptr, GraphicsMeans::Sixel},  // too late: not an answer
      {"\x1b[?62;4c", "braille", GraphicsMeans::Braille},
      {"\x1b[?1;2c", "sixel", GraphicsMeans::Sixel},
      {"", "kitty", GraphicsMeans::Kitty},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        ChooseGraphicsMeans(c.replies, c.forced ? ParseGraphicsMeans(c.forced) : std::nullopt),
        c.means)
        << ::testing::PrintToString(c.replies) << " forced " << (c.forced ? c.forced : "-");

  EXPECT_EQ(ParseGraphicsMeans("vga"), std::nullopt) << "an unknown name is refused, not ignored";
  // Case matters: "sixel" is accepted in the table above, the same word with a capital is not.
  EXPECT_EQ(ParseGraphicsMeans("Sixel"), std::nullopt);

  EXPECT_FALSE(GraphicsRepliesComplete(""));
  EXPECT_FALSE(GraphicsRepliesComplete(kittyReply));
  // Only the final c is missing. The answer may still be arriving, so waiting must go on although
  // the 4 can be read already.
  EXPECT_FALSE(GraphicsRepliesComplete("\x1b[?62;4"));
  EXPECT_TRUE(GraphicsRepliesComplete(kittyReply + "\x1b[?62;4c"));
  // The order matters: the device attributes request, ESC [ c, goes last. Its reply is what
  // completes the set, so answers to the kitty and geometry questions have to be on their way
  // before it.
  EXPECT_EQ(GraphicsQuery(),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;4;0S\x1b[?2;1;0S\x1b[?2;1S\x1b[c");
  // A sixel terminal's graphics geometry, among other answers or malformed.
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;0;1000;1000S\x1b[?62;4c"), std::pair(1000, 1000));
  // xterm in a 600 x 520 window: the largest image at all first, then the window's share.
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;0;1000;1000S\x1b[?2;0;600;520S\x1b[?63;4c"),
            std::pair(1000, 1000));
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;3;0S\x1b[?2;0;600;520S\x1b[?63;4c"),
            std::pair(600, 520))
      << "the largest at all failed, the window's share did not";
  // The first number of such a reply names the item asked about, the second is the status. 1;0;256
  // tells of colour registers and must not be taken for a size; a geometry is item 2 with status
  // 0.
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?1;0;256S\x1b[?2;0;800;480S"), std::pair(800, 480));
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;3;0S\x1b[?62;4c"), std::nullopt) << "a failure";
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;0;1000S"), std::nullopt);
  // An absurd width makes the whole answer void: it is not clipped, and the usable height of 5 is
  // not kept.
  EXPECT_EQ(SixelGeometryFromReplies("\x1b[?2;0;99999999;5S"), std::nullopt);
  // Where nothing says, the limit is stock xterm's (mlterm fails every form).
  EXPECT_EQ(SixelLimitFromReplies("\x1b[?1;3;0S\x1b[?1;3;0S\x1b[?63;1;2;3;4c"),
            std::pair(1000, 1000));
  EXPECT_EQ(SixelLimitFromReplies("\x1b[?2;0;16384;16384S\x1b[?62;1;4c"), std::pair(16384, 16384));
}

// A frame like the plot's: axes, a text and lone points of another colour.
Framebuffer SampleFrame() {
  // The axes cross at (25, 460). The points at (0, 0) and (639, 479) sit in opposite corners,
  // where an encoder or scaler that is off by one would lose them.
  Framebuffer fb;
  for (int y = 3; y <= 460; ++y) fb.At(25, y) = 15;
  for (int x = 25; x <= 630; ++x) fb.At(x, 460) = 15;
  fb.At(106, 92) = 14;
  fb.At(639, 479) = 14;
  fb.At(0, 0) = 9;
  // The label stays apart from the pixels, at x 385 and y 370 in colour 15, so that braille output
  // can write it as characters.
  fb.texts.push_back({385, 370, 15, "10 Digit Numbers"});
  return fb;
}

TEST(GraphicsScaleTest, ImagePlacedCentredInWholeStepsOr4To3) {
  const struct {
    TerminalGeometry geometry;
    // Column and row count from 1. For 960 x 800 pixels in 120 x 40 cells, a cell is 8 x 20, so
    // 640 x 480 covers 80 x 24 cells; half of what is left is 20 columns and 8 rows, and the image
    // starts at column 21, row 9. In the small font, 325 less a 13 pixel row leaves 312, and 312 x
    // 4 / 3 = 416.
    ImagePlacement placement;
  } cases[] = {
      {{80, 25, 0, 0}, {640, 480, 1, 1}},           // pixel size unknown
      {{80, 25, 480, 325}, {416, 312, 6, 1}},       // xterm's small font: 4:3 less a text row
      {{80, 25, 640, 500}, {640, 480, 1, 1}},       // 480 rows of 500 less a text row
      {{80, 25, 640, 480}, {613, 460, 3, 1}},       // the last text row stays free
      {{120, 40, 960, 800}, {640, 480, 21, 9}},     // one step, centred
      {{200, 60, 1600, 1200}, {1280, 960, 21, 7}},  // two whole steps
      {{200, 60, 2000, 1200}, {1280, 960, 37, 7}},
      {{80, 25, 2000, 300}, {384, 288, 33, 1}},
      {{80, 25, 65535, 65535}, {5120, 3840, 38, 12}},           // never more than 8 steps
      {{200, 60, 1600, 1200, 1000, 1000}, {640, 480, 61, 19}},  // a sixel terminal's own limit
      {{200, 60, 1600, 1200, 600, 1000}, {600, 450, 64, 19}},
  };
  for (const auto& c : cases) {
    const ImagePlacement p = PlacePixelImage(c.geometry);
    EXPECT_EQ(
        std::tuple(p.width, p.height, p.column, p.row),
        std::tuple(c.placement.width, c.placement.height, c.placement.column, c.placement.row))
        << c.geometry.columns << "x" << c.geometry.rows << " of " << c.geometry.pixelWidth << "x"
        << c.geometry.pixelHeight;
  }
  // Cells and pixels have to be capped together. 65535 pixels over 65535 columns is one pixel a
  // cell, so 640 columns keep 640 pixels; capping the cells alone would make each about 102 pixels
  // wide.
  const TerminalGeometry huge = CappedGeometry({65535, 65535, 65535, 65535});
  EXPECT_EQ(std::tuple(huge.columns, huge.rows), std::tuple(640, 200)) << "8 x 80 x 25 cells";
  EXPECT_EQ(std::tuple(huge.pixelWidth, huge.pixelHeight), std::tuple(640, 200))
      << "as large cells";
}

TEST(GraphicsScaleTest, BytesBeyondTheSixteenColoursAreMaskedWhereTheFrameEnters) {
  Framebuffer fb;
  // Only the low four bits count: 0xFF becomes 15 and 0x1E becomes 14, as checked below.
  fb.At(0, 0) = 0xFF;
  fb.At(1, 0) = 0x1E;
  // The same size, an enlargement and a reduction, since the mask must hold whichever way the
  // picture is scaled.
  for (const int size : {640, 1280, 320}) {
    const IndexedImage image = ScaleFramebuffer(fb, size, size * 3 / 4);
    for (const uint8_t pixel : image.pixels) ASSERT_LT(pixel, 16) << size;
  }
  EXPECT_EQ(ScaleFramebuffer(fb, 640, 480).At(0, 0), 15);
  EXPECT_EQ(ScaleFramebuffer(fb, 640, 480).At(1, 0), 14);
  for (const GraphicsMeans means :
       {GraphicsMeans::Sixel, GraphicsMeans::Kitty, GraphicsMeans::Braille}) {
    std::string out;
    EncodeGraphicsFrame(fb, means, TerminalGeometry{80, 25, 640, 500}, out);  // no fault here
    EXPECT_FALSE(out.empty());
  }
}

TEST(GraphicsScaleTest, ReducingKeepsLonePointsAndEnlargingIsExact) {
  const Framebuffer fb = SampleFrame();
  const IndexedImage half = ScaleFramebuffer(fb, 320, 240);
  // Halving maps (106, 92) to (53, 46), (639, 479) to (319, 239) and the axis at x 25 to 12.
  // Taking every second pixel from 0 would miss the odd positions 25 and 639, so a lit pixel has
  // to win over the black ones it is merged with.
  EXPECT_EQ(half.At(53, 46), 14);
  EXPECT_EQ(half.At(319, 239), 14);
  EXPECT_EQ(half.At(12, 100), 15);
  EXPECT_EQ(half.At(0, 0), 9);
  const IndexedImage same = ScaleFramebuffer(fb, 640, 480);
  EXPECT_EQ(same.pixels, fb.pixels);
  const IndexedImage twice = ScaleFramebuffer(fb, 1280, 960);
  // Steps of 7 and 3 keep the check short. Being odd, they land on both the first and the second
  // copy of the doubled pixels.
  for (int y = 0; y < 960; y += 7)
    for (int x = 0; x < 1280; x += 3)
      ASSERT_EQ(twice.At(x, y), fb.At(x / 2, y / 2)) << x << "," << y;
}

TEST(SixelTest, DecodesToTheFramebufferAndEndsWithoutAGraphicsNewline) {
  const Framebuffer fb = SampleFrame();
  std::string out;
  EncodeGraphicsFrame(fb, GraphicsMeans::Sixel, TerminalGeometry{}, out);
  const std::size_t start = out.find("\x1bP");
  const std::size_t end = out.find("\x1b\\", start);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // A '-' moves down to the next sixel band; after the last one it could scroll the screen.
  EXPECT_NE(out[end - 1], '-');
  EXPECT_EQ(out.substr(end + 2), "\x1b[0m\x1b[1;1H");  // the cursor is placed after the image
  const auto decoded = testing::DecodeSixel(testing::SixelBody(out));
  ASSERT_TRUE(decoded) << decoded.error();
  const testing::SixelImage& picture = *decoded;
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // Sixel colours are percentages, packed here as red, green and blue bytes. The PC's yellow has
  // blue 0x55, 85 of 255, which gives 33; the blue of colour 1 is 0xAA, 170 of 255, cut down to
  // 66.
  EXPECT_EQ(picture.palette.at(14), (uint32_t{100} << 16 | 100 << 8 | 33));
  EXPECT_EQ(picture.palette.at(1), uint32_t{66});
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.At(x, y), fb.At(x, y)) << x << "," << y;

  // A height that is not a multiple of six.
  std::string small;
  // 250 pixels over 25 rows make a text row of 10, so 240 remain for the image, and 240 x 4 / 3 =
  // 320 fills the width.
  EncodeGraphicsFrame(fb, GraphicsMeans::Sixel, TerminalGeometry{80, 25, 320, 250}, small);
  const auto decodedSmall = testing::DecodeSixel(testing::SixelBody(small));
  ASSERT_TRUE(decodedSmall) << decodedSmall.error();
  const testing::SixelImage& reduced = *decodedSmall;
  EXPECT_EQ(reduced.width, 320);
  EXPECT_EQ(reduced.height, 240);
  EXPECT_EQ(reduced.At(53, 46), 14);
}

TEST(KittyTest, ChunkedRgbOfTheFramebufferAndNoRepliesAsked) {
  const Framebuffer fb = SampleFrame();
  std::string out;
  EncodeGraphicsFrame(fb, GraphicsMeans::Kitty, TerminalGeometry{}, out);
  int chunks = 0;
  bool last = false;
  for (const testing::KittyChunk& chunk : testing::KittyChunks(out)) {
    // Removal commands carry no picture data, so they must not count as the first chunk.
    if (chunk.keys.find("a=d") != std::string::npos) continue;  // the previous frame removed
    ASSERT_FALSE(last) << "a chunk after the last";
    // The format and the size belong to the first chunk, so its keys alone are checked for them.
    if (chunks++ == 0) {
      EXPECT_NE(chunk.keys.find("a=T"), std::string::npos) << chunk.keys;
      EXPECT_NE(chunk.keys.find("f=24"), std::string::npos) << chunk.keys;
      EXPECT_NE(chunk.keys.find("s=640,v=480"), std::string::npos) << chunk.keys;
      // q=2 tells the terminal to send no answers, which would otherwise turn up in the program's
      // input among the keys.
      EXPECT_NE(chunk.keys.find("q=2"), std::string::npos) << chunk.keys;
    }
    last = chunk.keys.find("m=0") != std::string::npos;
    // The kitty protocol allows at most 4096 bytes of encoded data in a chunk.
    EXPECT_LE(chunk.payload.size(), 4096u);
  }
  // Also fails when no chunk came at all, as the flag starts out false.
  EXPECT_TRUE(last);
  const auto decoded = testing::DecodeKitty(out);
  ASSERT_TRUE(decoded) << decoded.error();
  const testing::RgbImage& image = *decoded;
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(image.At(x, y), kPcPalette[fb.At(x, y)]) << x << "," << y;
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[1;1H");
}

// Braille output as it lands on a terminal of `columns` x `rows`, a space where nothing was
// written.
testing::TerminalCells Paint(std::string_view out, int columns, int rows) {
  return testing::PaintTerminal(out, columns, rows, " ");
}

TEST(BrailleTest, DotsInColourAndTextsAsCharacters) {
  Framebuffer fb = SampleFrame();
  std::string out;
  EncodeGraphicsFrame(fb, GraphicsMeans::Braille, TerminalGeometry{80, 25, 0, 0}, out);
  const testing::TerminalCells cells = Paint(out, 80, 25);
  EXPECT_FALSE(cells.overflow);
  // 133 x 100 dots: 67 cells across, centred, 25 rows.
  std::string row;
  int textRow = -1;
  // Stops at the first row with the label, leaving its number in textRow; -1 remains if no row has
  // it.
  for (int r = 0; r < 25 && textRow < 0; ++r) {
    row.clear();
    for (int c = 0; c < 80; ++c) row += cells.text[r * 80 + c];
    if (row.find("10 Digit Numbers") != std::string::npos) textRow = r;
  }
  // y 370 of 480 lies about 19.3 rows down a picture of 25.
  EXPECT_EQ(textRow, 19);
  // x 385 to 512 of 640, its middle at 449: cells 39 to 54 of 67, a cell a character.
  EXPECT_EQ(cells.text[19 * 80 + 6 + 39], "1");
  // The 6 is the left margin: 80 columns less 67 of picture leave 13, halved and rounded down.
  // Cells 39 to 54 are 16, one for each character of the label.
  EXPECT_EQ(cells.text[19 * 80 + 6 + 54], "s");
  EXPECT_EQ(cells.Foreground(19 * 80 + 6 + 39), 97);
  // The point (106,92): dot (22,19), cell (11,4) of the picture, bright yellow.
  const std::string& point = cells.text[4 * 80 + 6 + 11];
  // A braille character takes three bytes in UTF-8, a space one, so the length tells a drawn cell
  // from an empty one.
  ASSERT_EQ(point.size(), 3u) << point;
  EXPECT_EQ(cells.Foreground(4 * 80 + 6 + 11), 93);
  // The y axis (x 25) down the picture's cell 2 in bright white.
  EXPECT_EQ(cells.Foreground(10 * 80 + 6 + 2), 97);
  // x 25 of 640 is dot 5 of 133, and with two dots to a cell that is cell 2.
  EXPECT_EQ(cells.text[10 * 80 + 6 + 2].size(), 3u);

  std::string wide;
  EncodeGraphicsFrame(fb, GraphicsMeans::Braille, TerminalGeometry{200, 60, 2000, 1200}, wide);
  EXPECT_FALSE(Paint(wide, 200, 60).overflow);
  std::string tiny;
  // The label's 16 characters nearly fill 20 columns, which makes this the size where text could
  // most easily run past the edge.
  EncodeGraphicsFrame(fb, GraphicsMeans::Braille, TerminalGeometry{20, 5, 0, 0}, tiny);
  EXPECT_FALSE(Paint(tiny, 20, 5).overflow);
}

// NO_COLOR: the plot in one colour in every means, each point and label still there.
TEST(GraphicsWithoutColour, EveryMeansShowsThePlotInOneColour) {
  const Framebuffer fb = SampleFrame();
  std::string sixel;
  EncodeGraphicsFrame(fb, GraphicsMeans::Sixel, {80, 25, 640, 500}, sixel, ColourMode::None);
  const auto decoded = testing::DecodeSixel(testing::SixelBody(sixel));
  ASSERT_TRUE(decoded) << decoded.error();
  const auto rgb = testing::SixelToPcColours(*decoded);
  ASSERT_TRUE(rgb) << rgb.error();
  std::string kitty;
  EncodeGraphicsFrame(fb, GraphicsMeans::Kitty, {80, 25, 640, 500}, kitty, ColourMode::None);
  const auto kittyRgb = testing::DecodeKitty(kitty);
  ASSERT_TRUE(kittyRgb) << kittyRgb.error();
  for (const testing::RgbImage* image : {&*rgb, &*kittyRgb}) {
    ASSERT_EQ(std::pair(image->width, image->height), std::pair(640, 480));
    // These points have the colours 14, 14, 9, 15 and 15 in the frame, so a colour that slipped
    // through would show as something other than white.
    for (const auto& [x, y] : {std::pair(106, 92), std::pair(639, 479), std::pair(0, 0),
                               std::pair(25, 200), std::pair(300, 460)})
      EXPECT_EQ(image->At(x, y), 0xFFFFFFu) << x << "," << y << ": white, whatever its colour";
    // No third colour may appear anywhere, not even off the points checked above.
    for (const uint32_t pixel : image->rgb) ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFFu);
  }
  std::string braille;
  EncodeGraphicsFrame(fb, GraphicsMeans::Braille, {80, 25, 640, 500}, braille, ColourMode::None);
  EXPECT_GT(testing::BrailleCells(braille), 100);
  EXPECT_NE(braille.find("10 Digit Numbers"), std::string::npos);
  // Every SGR sequence is the terminal's own colours, no bold either.
  for (std::size_t at = braille.find("\x1b["); at != std::string::npos;
       at = braille.find("\x1b[", at + 1)) {
    // H, J and m end the sequences expected here: cursor moves, erasing and colours. The search
    // stops at the first of them, so a sequence is cut out whole with its final letter.
    const std::size_t end = braille.find_first_of("HJm", at);
    ASSERT_NE(end, std::string::npos);
    const std::string sequence = braille.substr(at, end + 1 - at);
    // Only colour sequences are held to the two allowed forms; cursor moves and erasing may have
    // other numbers.
    if (sequence.back() == 'm') {
      EXPECT_TRUE(sequence == "\x1b[0;39;49m" || sequence == "\x1b[0m")
          << ::testing::PrintToString(sequence);
    }
  }
}

}  // namespace
}  // namespace vampires
