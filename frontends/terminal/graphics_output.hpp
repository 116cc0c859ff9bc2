#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/framebuffer.hpp"

namespace vampires {

// How a terminal shows the 640x480 framebuffer.
enum class GraphicsMeans { Sixel, Kitty, Braille };

// What the terminal reports of its size (TIOCGWINSZ); pixel sizes are 0 when it does not say.
struct TerminalGeometry {
  int columns = 80;
  int rows = 25;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// The query sent once at start-up: the kitty graphics query, then the primary device attributes
// request. The terminal's replies go to ChooseGraphicsMeans.
std::string_view GraphicsQuery();
// True once `replies` holds the reply that ends the query's answers (the device attributes).
bool GraphicsRepliesComplete(std::string_view replies);
// VAMPIRES_GRAPHICS: "sixel", "kitty" or "braille"; nothing for anything else.
std::optional<GraphicsMeans> ParseGraphicsMeans(std::string_view name);
inline constexpr std::string_view kGraphicsMeansValues = "sixel, kitty or braille";
// Picks the means from the replies to GraphicsQuery(): kitty when a graphics reply came before the
// device attributes, sixel when the attributes include 4, braille otherwise; `forced` wins.
GraphicsMeans ChooseGraphicsMeans(std::string_view replies, std::optional<GraphicsMeans> forced);

// Appends to `out` what shows the framebuffer on the whole terminal, scaled to fit the window,
// cursor placed explicitly at (1,1) afterwards.
void EncodeGraphicsFrame(const Framebuffer& framebuffer, GraphicsMeans means,
                         const TerminalGeometry& geometry, std::string& out);
// What removes the shown frame before text is drawn again (kitty images stay above the text
// otherwise); empty for the other means.
std::string_view GraphicsLeaveSequence(GraphicsMeans means);

// The framebuffer reduced or enlarged to width x height pixels. A pixel exact copy when the size
// is a whole multiple of 640 x 480; when reducing, each pixel takes the commonest colour other
// than black of the area it covers, so that lone points stay visible.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row, colours 0 to 15
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, int width, int height);

// The image size, in pixels, for the pixel means: the framebuffer as large as fits the window
// (whole multiples where it is larger, keeping 4:3), leaving the last text row free; 640 x 480
// where the window's pixel size is unknown.
void PixelImageSize(const TerminalGeometry& geometry, int& width, int& height);

// The encoders, each for an image already scaled.
void EncodeSixel(const IndexedImage& image, std::string& out);
void EncodeKitty(const IndexedImage& image, std::string& out);
void EncodeBraille(const Framebuffer& framebuffer, const TerminalGeometry& geometry,
                   std::string& out);

}  // namespace vampires
