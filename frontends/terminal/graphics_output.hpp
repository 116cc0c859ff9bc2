#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/framebuffer.hpp"
#include "common/picture_map.hpp"
#include "frontends/terminal/colour_mode.hpp"

namespace vampires {

// How a terminal shows the 640x480 framebuffer.
enum class GraphicsMeans { Sixel, Kitty, Braille };

// What the terminal reports of its size (TIOCGWINSZ); pixel sizes are 0 when it does not say.
struct TerminalGeometry {
  int columns = 80;
  int rows = 25;
  int pixelWidth = 0;
  int pixelHeight = 0;
  // The largest image the terminal shows, where it says (a sixel terminal's graphics geometry);
  // 0 where it does not.
  int imageWidthLimit = 0;
  int imageHeightLimit = 0;
};

// The query sent once at start-up: the kitty graphics query, the sixel geometry queries (the
// largest image at all first), then the primary device attributes request. The terminal's replies
// go to ChooseGraphicsMeans and SixelLimitFromReplies.
std::string_view GraphicsQuery();
// The sixel geometry in the replies (width and height): the first that succeeded, which is the
// largest image at all where the terminal answers that (the window's size is heeded apart, as it
// changes); nothing where no geometry came.
std::optional<std::pair<int, int>> SixelGeometryFromReplies(std::string_view replies);
// The largest sixel image assumed where the terminal does not say: what stock xterm takes (its
// maxGraphicSize). A larger image it drops whole, without a word.
inline constexpr int kAssumedSixelLimit = 1000;
// The sixel geometry in the replies, or kAssumedSixelLimit square.
std::pair<int, int> SixelLimitFromReplies(std::string_view replies);
// True once `replies` holds the reply that ends the query's answers (the device attributes).
bool GraphicsRepliesComplete(std::string_view replies);
// VAMPIRES_GRAPHICS: "sixel", "kitty" or "braille"; nothing for anything else.
std::optional<GraphicsMeans> ParseGraphicsMeans(std::string_view name);
inline constexpr std::string_view kGraphicsMeansValues = "sixel, kitty or braille";
// Picks the means from the replies to GraphicsQuery(): kitty when a graphics reply came before the
// device attributes, sixel when the attributes include 4, braille otherwise; `forced` wins.
GraphicsMeans ChooseGraphicsMeans(std::string_view replies, std::optional<GraphicsMeans> forced);

// The most the picture is ever drawn at, whatever size the terminal reports (a reply of 65535 x
// 65535 pixels or cells must not make a picture of gigabytes): 8 times 640 x 480, and 8 times the
// 80 x 25 cells.
inline constexpr int kMaxScale = 8;
// The geometry with its cell counts capped (the cells keep their pixel size).
TerminalGeometry CappedGeometry(const TerminalGeometry& geometry);

// Appends to `out` what shows the framebuffer on the whole terminal: every cell black, the
// picture centred on it, cursor placed at (1,1) afterwards. Without colour (ColourMode::None) the
// picture comes in one colour.
void EncodeGraphicsFrame(const Framebuffer& framebuffer, GraphicsMeans means,
                         const TerminalGeometry& geometry, std::string& out,
                         Colours colours = ColourMode::Ansi16);
// What removes the shown frame before text is drawn again (kitty images stay above the text
// otherwise); empty for the other means.
std::string_view GraphicsLeaveSequence(GraphicsMeans means);

// The framebuffer as an image of width x height pixels, colours 0 to 15 (whatever the bytes of
// the framebuffer hold: this is where a frame enters the encoders). Whole multiples of 640 x 480
// are pixel exact; smaller sizes keep every lone point (each pixel takes the commonest colour
// other than black of the area it covers). Texts are drawn at their own size over a smaller
// picture, so that their letters stay whole, or left out for a means that writes them as
// characters; the plot's margins keep that size too (MapPicture), so that the labels stand
// against the axes and the edges as they do in the framebuffer.
enum class TextPixels { Drawn, LeftOut };
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row, colours 0 to 15
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, int width, int height,
                              TextPixels texts = TextPixels::Drawn);
// The same on a map of the caller's (MapPicture): one whose texts have another scale.
IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, const PictureMap& map, int width,
                              int height, TextPixels texts);

// Where the pixel means put the picture: its size and the cell (1-based) of its top-left corner.
// Whole steps of 640 x 480 where the window allows (at most kMaxScale), the largest 4:3 size
// otherwise, centred in the window less its last text row (no terminal scrolls it away then);
// 640 x 480 at (1,1) where the window's pixel size is unknown.
struct ImagePlacement {
  int width = kGraphicsWidth;
  int height = kGraphicsHeight;
  int column = 1;
  int row = 1;
};
ImagePlacement PlacePixelImage(const TerminalGeometry& geometry);

// Appends what makes every cell of the window black: the background set and the screen erased
// (Clear), and blanks written into every cell as well (Window) for a terminal that erases to its
// own background.
void AppendBlackClear(Colours colours, std::string& out);
void AppendBlackWindow(const TerminalGeometry& geometry, Colours colours, std::string& out);

// The encoders, each for an image already scaled.
void EncodeSixel(const IndexedImage& image, std::string& out);
void EncodeKitty(const IndexedImage& image, std::string& out);
void EncodeBraille(const Framebuffer& framebuffer, const TerminalGeometry& geometry,
                   Colours colours, std::string& out);

}  // namespace vampires
