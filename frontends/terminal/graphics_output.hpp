#pragma once
#include <string>
#include <string_view>

#include "framebuffer.hpp"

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

// The query sent once at start-up; the terminal's replies to it go to ChooseGraphicsMeans.
std::string_view GraphicsQuery();
// True once `replies` holds the reply that ends the query's answers (the device attributes).
bool GraphicsRepliesComplete(std::string_view replies);
// Picks the means from the replies to GraphicsQuery(); `forced` is VAMPIRES_GRAPHICS (or null).
GraphicsMeans ChooseGraphicsMeans(std::string_view replies, const char* forced);

// Appends to `out` what shows the framebuffer on the whole terminal, cursor placed explicitly
// afterwards.
void EncodeGraphicsFrame(const Framebuffer& framebuffer, GraphicsMeans means,
                         const TerminalGeometry& geometry, std::string& out);

}  // namespace vampires
