#pragma once
#include <cstdint>
#include <string>

#include "common/text_screen.hpp"
#include "frontends/terminal/colour_mode.hpp"

namespace vampires {

// Brings a terminal from the screen it shows to another one, by difference: only cells that
// changed are written, then the cursor (position, visibility, shape). The 80x25 screen sits at the
// terminal's top-left corner.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColourMode mode) : mode_(mode) {}

  // Appends to `out` the bytes that make the terminal show `screen`; nothing when it already does.
  void Render(const TextScreen& screen, std::string& out);
  // The terminal's contents are unknown (after a resize, a resume, graphics, a message): the next
  // Render clears the terminal and draws every cell.
  void Invalidate() { valid_ = false; }

 private:
  void AppendAttr(uint8_t attr, std::string& out);
  void AppendCursorShape(const TextScreen& screen, std::string& out);

  ColourMode mode_;
  bool valid_ = false;
  TextScreen shown_;
  int sgrAttr_ = -1;     // the attribute the terminal's SGR state stands for; -1 unknown
  int shownShape_ = -1;  // DECSCUSR value last sent; -1 none yet
  bool shownVisible_ = false;
  bool cursorPlaced_ = false;  // the terminal's cursor stands where shown_ has it
};

}  // namespace vampires
