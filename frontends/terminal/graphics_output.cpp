#include "graphics_output.hpp"

namespace vampires {

// Placeholder until the graphics encoders exist: clears the screen and says so.
std::string_view GraphicsQuery() { return "\x1b[c"; }
bool GraphicsRepliesComplete(std::string_view replies) { return replies.find('c') != replies.npos; }
GraphicsMeans ChooseGraphicsMeans(std::string_view, const char*) { return GraphicsMeans::Braille; }
void EncodeGraphicsFrame(const Framebuffer&, GraphicsMeans, const TerminalGeometry&,
                         std::string& out) {
  out += "\x1b[0m\x1b[2J\x1b[Hgraphics";
}

}  // namespace vampires
