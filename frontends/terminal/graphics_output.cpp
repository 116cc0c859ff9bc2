/*
 * Finds out how a terminal can show pictures and turns a framebuffer into the bytes that show it.
 * The replies to one joined query are searched for a kitty answer, a sixel size and the device
 * attributes, from which the means is chosen. A frame then goes through capping of the window,
 * placement, scaling to an indexed image, a black clear and the encoder of the chosen means;
 * braille branches off after the capping and does its own layout. Nothing is kept between calls:
 * results are returned or appended to the caller's string.
 */
#include "frontends/terminal/graphics_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "common/font8x8.hpp"
#include "common/text_screen.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {
namespace {

// The primary device attributes reply: ESC [ ? parameters c.
struct AttributesReply {
  // npos means that no reply was found. As the largest size_t it also makes any found position
  // compare as earlier, which ChooseGraphicsMeans uses.
  std::size_t start = std::string_view::npos;
  std::string_view parameters;
};

// The sixel geometry replies begin with the same prefix, so a match counts only if digits and
// semicolons lead straight to a 'c'. In "ESC[?2;0;800;600S ESC[?62;4c" (without the space) the
// first match stops at 'S' and is passed over; the second gives start 15 and parameters "62;4".
// The parameters are a view into `replies` and must not outlive it.
AttributesReply FindAttributesReply(std::string_view replies) {
  const std::string_view prefix = esc::kPrivateReplyPrefix;
  for (std::size_t at = replies.find(prefix); at != std::string_view::npos;
       at = replies.find(prefix, at + 1)) {
    std::size_t end = at + prefix.size();
    while (end < replies.size() &&
           ((replies[end] >= '0' && replies[end] <= '9') || replies[end] == ';'))
      ++end;
    // Reaching the end of the text means the reply is still incomplete, which counts as not found.
    if (end < replies.size() && replies[end] == 'c')
      return {at, replies.substr(at + prefix.size(), end - (at + prefix.size()))};
  }
  return {};
}

// Compares whole parameters between semicolons, so "4" is found in "62;4;6" but not in "64;6".
bool HasParameter(std::string_view parameters, std::string_view wanted) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    if (parameters.substr(0, semicolon) == wanted) return true;
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return false;
}

}  // namespace

// The order matters: the device attributes come last because their reply marks the end of the
// answers, and the kitty query comes before them because ChooseGraphicsMeans compares the
// positions. The maximum geometry precedes the current one so that its answer is the first that
// SixelGeometryFromReplies meets.
std::string_view GraphicsQuery() {
  return esc::kJoined<esc::kKittyQuery, esc::kSixelMaxGeometryQuery, esc::kSixelGeometryQuery,
                      esc::kSixelGeometryShortQuery, esc::kPrimaryDeviceAttributes>;
}

std::optional<std::pair<int, int>> SixelGeometryFromReplies(std::string_view replies) {
  // The 0 is the success status, so reports of a failure do not match.
  constexpr std::string_view kPrefix = "\x1b[?2;0;";
  for (std::size_t at = replies.find(kPrefix); at != std::string_view::npos;
       at = replies.find(kPrefix, at + 1)) {
    std::size_t i = at + kPrefix.size();
    // Reads digits at `i` and moves it past them; -1 means there were none. Stopping after six
    // keeps the value within an int, and a seventh digit then fails the separator check that
    // follows, which rejects the report.
    const auto number = [&]() {
      long value = 0;
      const std::size_t start = i;
      while (i < replies.size() && replies[i] >= '0' && replies[i] <= '9' && i - start < 6)
        value = value * 10 + (replies[i++] - '0');
      return i > start ? static_cast<int>(value) : -1;
    };
    const int width = number();
    if (width <= 0 || i >= replies.size() || replies[i++] != ';') continue;
    const int height = number();
    // Without the final 'S' the height may be cut short, so a partly received report is not used.
    if (height <= 0 || i >= replies.size() || replies[i] != 'S') continue;
    return std::pair(width, height);
  }
  return std::nullopt;
}

std::pair<int, int> SixelLimitFromReplies(std::string_view replies) {
  return SixelGeometryFromReplies(replies).value_or(
      std::pair(kAssumedSixelLimit, kAssumedSixelLimit));
}

// True once the answer to the last query has arrived whole, up to its 'c'; a reader can stop
// waiting then.
bool GraphicsRepliesComplete(std::string_view replies) {
  return FindAttributesReply(replies).start != std::string_view::npos;
}

std::optional<GraphicsMeans> ParseGraphicsMeans(std::string_view name) {
  if (name == "sixel") return GraphicsMeans::Sixel;
  if (name == "kitty") return GraphicsMeans::Kitty;
  if (name == "braille") return GraphicsMeans::Braille;
  return std::nullopt;
}

// A forced means wins without a look at the replies. Otherwise kitty is tried before sixel, so a
// terminal that reports both gets kitty, and braille remains for one that reports neither.
GraphicsMeans ChooseGraphicsMeans(std::string_view replies, std::optional<GraphicsMeans> forced) {
  if (forced) return *forced;
  const AttributesReply attributes = FindAttributesReply(replies);
  const std::size_t graphicsReply = replies.find(esc::kKittyCommand);
  if (graphicsReply != std::string_view::npos && graphicsReply < attributes.start)
    return GraphicsMeans::Kitty;
  // Parameter 4 in the device attributes announces sixel graphics.
  if (attributes.start != std::string_view::npos && HasParameter(attributes.parameters, "4"))
    return GraphicsMeans::Sixel;
  return GraphicsMeans::Braille;
}

namespace {

// The glyph pixels of each text, in its colour, drawn into `image` at (x, y) of the image.
void DrawTextAt(const PlacedText& text, int x, int y, IndexedImage& image) {
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    const Glyph& glyph = GlyphOf(text.text[i]);
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(i) + column;
        const int py = y + row;
        // Bit 0x80 is the leftmost column of a glyph row. Clear bits write nothing, so the picture
        // shows through between the strokes, and pixels outside the image are clipped.
        if ((glyph[row] & (0x80 >> column)) && px >= 0 && py >= 0 && px < image.width &&
            py < image.height)
          image.pixels[static_cast<std::size_t>(py) * image.width + px] = text.colour & 15;
      }
  }
}

// The framebuffer's pixels, masked to the 16 colours, with the glyph pixels of its texts blank.
std::vector<uint8_t> PixelsWithoutTexts(const Framebuffer& framebuffer) {
  // Works on a copy, leaving the framebuffer as it is. Blanking follows the glyphs' set bits, so
  // picture pixels between the strokes survive, while anything drawn under a stroke goes with it.
  std::vector<uint8_t> pixels(framebuffer.pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = framebuffer.pixels[i] & 15;
  for (const PlacedText& text : framebuffer.texts)
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      const Glyph& glyph = GlyphOf(text.text[i]);
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
          const int x = text.x + 8 * static_cast<int>(i) + column;
          const int y = text.y + row;
          if ((glyph[row] & (0x80 >> column)) && Framebuffer::OnScreen(x, y))
            pixels[static_cast<std::size_t>(y) * kGraphicsWidth + x] = 0;
        }
    }
  return pixels;
}

}  // namespace

IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, int width, int height,
                              TextPixels texts) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A scale of 1.0 gives each font pixel one image pixel; EncodeBraille passes 2.0 / 8 and 4.0 / 8
  // instead because its characters measure two dots by four.
  return ScaleFramebuffer(framebuffer, MapPicture(framebuffer, width, height, 1.0, 1.0), width,
                          height, texts);
}

IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, const PictureMap& map, int width,
                              int height, TextPixels texts) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  IndexedImage image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height)};
  // One shrinking axis is enough, since glyphs would lose strokes along it.
  const bool reducing = width < kGraphicsWidth || height < kGraphicsHeight;
  // Texts are put back at their own size below, or written as characters by the caller.
  const bool withoutTexts = reducing || texts == TextPixels::LeftOut;
  // Left empty when the texts stay in; sourceAt then reads the framebuffer itself, with the same
  // mask to 16 colours.
  const std::vector<uint8_t> source =
      withoutTexts ? PixelsWithoutTexts(framebuffer) : std::vector<uint8_t>{};
  const auto sourceAt = [&](int x, int y) -> uint8_t {
    const std::size_t at = static_cast<std::size_t>(y) * kGraphicsWidth + x;
    return withoutTexts ? source[at] : framebuffer.pixels[at] & 15;
  };
  // The source columns and rows each image pixel covers: at least one, none twice. Whole steps
  // take every pixel alike; a smaller picture follows the map, whose margins keep their size.
  const auto starts = [reducing](const AxisMap& axis, int size, int sourceSize) {
    // One more entry than pixels: pixel i covers the source from start[i] up to start[i + 1].
    // Enlarging 4 to 8 gives 0,0,1,1,2,2,3,3,4, where equal neighbours are widened to one source
    // pixel below. The 1e-9 keeps a result just under a whole number from being cut to the one
    // before.
    std::vector<int> start(static_cast<std::size_t>(size) + 1);
    for (int i = 0; i <= size; ++i)
      start[i] = reducing ? std::clamp(static_cast<int>(axis.Unmap(i) + 1e-9), 0, sourceSize)
                          : i * sourceSize / size;
    // Pins the last boundary to the edge, so that rounding in the map cannot drop the final source
    // pixels.
    start[size] = sourceSize;
    return start;
  };
  const std::vector<int> columnStart = starts(map.x, width, kGraphicsWidth);
  const std::vector<int> rowStart = starts(map.y, height, kGraphicsHeight);
  for (int y = 0; y < height; ++y) {
    // A start may equal the source size after clamping; the minimum keeps the read inside the
    // framebuffer.
    const int top = std::min(rowStart[y], kGraphicsHeight - 1);
    const int bottom = std::max(top + 1, rowStart[y + 1]);
    for (int x = 0; x < width; ++x) {
      const int left = std::min(columnStart[x], kGraphicsWidth - 1);
      const int right = std::max(left + 1, columnStart[x + 1]);
      uint8_t colour = sourceAt(left, top);
      if (right - left > 1 || bottom - top > 1) {
        std::array<int, 16> counts{};
        for (int sy = top; sy < bottom; ++sy)
          for (int sx = left; sx < right; ++sx) ++counts[sourceAt(sx, sy)];
        colour = 0;
        // The most frequent colour wins, but black gives way to any other colour, or thin lines
        // would vanish in a smaller picture. With 5 black pixels, 1 of colour 2 and 3 of colour 4,
        // colour 2 replaces black and colour 4 then beats it. Ties keep the lower index.
        for (uint8_t c = 1; c < 16; ++c)
          if (counts[c] > counts[colour] || (colour == 0 && counts[c] > 0)) colour = c;
      }
      image.pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
  if (reducing && texts == TextPixels::Drawn) {
    // Each text at its own size where the map puts it: scaled, the font's strokes would merge
    // ("10" would read "18"); at the framebuffer's places, the labels would run into the axes.
    for (const PlacedText& text : framebuffer.texts) {
      const auto [x, y] = map.PlaceText(text);
      DrawTextAt(text, static_cast<int>(x + 0.5), static_cast<int>(y + 0.5), image);
    }
  }
  return image;
}

TerminalGeometry CappedGeometry(const TerminalGeometry& geometry) {
  TerminalGeometry capped = geometry;
  // Pixels shrink by the same ratio as cells, so the cell size holds: 1000 cells over 8000 pixels
  // capped to 500 give 4000 pixels, still 8 a cell. The pixels must be computed before `cells` is
  // overwritten, and in long long since the product may exceed an int.
  const auto cap = [](int& cells, int& pixels, int most) {
    if (cells <= most) return;
    pixels = static_cast<int>(static_cast<long long>(pixels) * most / cells);
    cells = most;
  };
  cap(capped.columns, capped.pixelWidth, kMaxScale * kColumns);
  cap(capped.rows, capped.pixelHeight, kMaxScale * kRows);
  // At least one cell each way, because callers divide by these counts.
  capped.columns = std::max(capped.columns, 1);
  capped.rows = std::max(capped.rows, 1);
  return capped;
}

// Needs the window's size in pixels; without it the default placement is returned. An image limit
// of 0 or less means no limit.
ImagePlacement PlacePixelImage(const TerminalGeometry& geometry) {
  ImagePlacement placement;
  if (geometry.pixelWidth <= 0 || geometry.pixelHeight <= 0 || geometry.rows <= 0 ||
      geometry.columns <= 0)
    return placement;
  const long long windowWidth = geometry.pixelWidth;
  const long long widthLimit = geometry.imageWidthLimit > 0
                                   ? std::min<long long>(windowWidth, geometry.imageWidthLimit)
                                   : windowWidth;
  const double cellWidth = double(geometry.pixelWidth) / geometry.columns;
  const double cellHeight = double(geometry.pixelHeight) / geometry.rows;
  // One text row stays free below the image, so that no terminal scrolls it away (a whole row of
  // pixels more where the window's height is no multiple of its rows).
  const long long rowPixels = (geometry.pixelHeight + geometry.rows - 1) / geometry.rows;
  // In a window 1000 pixels high with 30 rows, a row rounds up to 34 pixels and 966 remain. With a
  // single row nothing would remain, hence the minimum of 1.
  const long long availableHeight =
      std::max<long long>(1, static_cast<long long>(geometry.pixelHeight) - rowPixels);
  const long long heightLimit =
      geometry.imageHeightLimit > 0
          ? std::min<long long>(availableHeight, geometry.imageHeightLimit)
          : availableHeight;
  // Whole factors keep the framebuffer's pixels equal in size. The division yields 0 when the room
  // is smaller than the framebuffer in either direction, and the picture is then fitted as 4:3.
  const long long factor =
      std::min<long long>({widthLimit / kGraphicsWidth, heightLimit / kGraphicsHeight, kMaxScale});
  if (factor >= 1) {
    placement.width = static_cast<int>(kGraphicsWidth * factor);
    placement.height = static_cast<int>(kGraphicsHeight * factor);
  } else if (widthLimit * 3 <= heightLimit * 4) {
    // Here the width is the tighter bound: 600 by 500 gives 600 by 450. In the other branch the
    // height is: 600 by 300 gives 400 by 300.
    placement.width = static_cast<int>(widthLimit);
    placement.height = static_cast<int>(widthLimit * 3 / 4);
  } else {
    placement.height = static_cast<int>(heightLimit);
    placement.width = static_cast<int>(heightLimit * 4 / 3);
  }
  // Tiny windows could round a side down to 0, which would leave no image to encode.
  placement.width = std::max(placement.width, 4);
  placement.height = std::max(placement.height, 3);
  // Centred to the nearest cell, never so far that the image leaves its room.
  const auto offset = [](double room, double cell) {
    // The room is negative when the minimum size exceeds the window. The upper bound is then
    // raised to 0, because std::clamp requires it not to be below the lower one, and the offset
    // becomes 0.
    const double most = std::floor(room / cell);
    return static_cast<int>(std::clamp(std::round(room / 2 / cell), 0.0, std::max(most, 0.0)));
  };
  // Centres in the whole window even if the image limit made the picture smaller; the + 1 turns
  // the offset into a 1-based column.
  placement.column = offset(double(windowWidth - placement.width), cellWidth) + 1;
  placement.row = offset(double(availableHeight - placement.height), cellHeight) + 1;
  return placement;
}

// The black background is set before the clear because many terminals erase with the current
// background. It is still in force on return, so text written next lies on black until a reset.
void AppendBlackClear(Colours colours, std::string& out) {
  out += esc::kResetAttributes;
  out += esc::kCsi;
  out += "0;";
  AppendColourParameters(colours, 0, 0, out);
  out += 'm';
  out += esc::kClearScreen;
}

void AppendBlackWindow(const TerminalGeometry& geometry, Colours colours, std::string& out) {
  AppendBlackClear(colours, out);
  // Written cell by cell too: a terminal that clears to its own background keeps none of it.
  const std::string blankRow(static_cast<std::size_t>(geometry.columns), ' ');
  // Moving to each row explicitly avoids relying on line wrap after a full row.
  for (int row = 1; row <= geometry.rows; ++row) {
    esc::AppendMoveTo(1, row, out);
    out += blankRow;
  }
}

void EncodeGraphicsFrame(const Framebuffer& framebuffer, GraphicsMeans means,
                         const TerminalGeometry& reported, std::string& out, Colours colours) {
  const TerminalGeometry geometry = CappedGeometry(reported);
  if (means == GraphicsMeans::Braille) {
    EncodeBraille(framebuffer, geometry, colours, out);
    return;
  }
  const ImagePlacement placement = PlacePixelImage(geometry);
  IndexedImage image = ScaleFramebuffer(framebuffer, placement.width, placement.height);
  // Without colour the picture is white on black: every point, axis and label alike.
  if (colours.mode == ColourMode::None)
    for (uint8_t& pixel : image.pixels) pixel = pixel != 0 ? 15 : 0;
  // The window is blackened before the image is sent, since cells written afterwards would erase a
  // sixel picture.
  AppendBlackWindow(geometry, colours, out);
  esc::AppendMoveTo(placement.column, placement.row, out);
  if (means == GraphicsMeans::Sixel) EncodeSixel(image, out);
  else EncodeKitty(image, out);
  // Ends the black-on-black colours set by the clear, which would make later text invisible.
  out += esc::kResetAttributes;
  out += esc::kCursorHome;
}

std::string_view GraphicsLeaveSequence(GraphicsMeans means) {
  // Kitty images lie above the text and need deleting; for the others the view is empty and
  // appending it does nothing, as later text overwrites their cells.
  return means == GraphicsMeans::Kitty ? esc::kKittyDeleteAll : "";
}

}  // namespace vampires
