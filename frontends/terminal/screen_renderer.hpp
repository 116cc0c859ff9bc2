#pragma once
#include <cstdint>
#include <string>

#include "common/text_screen.hpp"
#include "frontends/terminal/colour_mode.hpp"

namespace vampires {

// Brings a terminal from the screen it shows to another one, by difference: only cells that
// changed are written, then the cursor (position, visibility, shape). In a window larger than
// 80x25 the screen stands in the middle, black around it, as the plots do.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(Colours colours) : mode_(colours) {}

  // Appends to `out` the bytes that make the terminal show `screen`; nothing when it already does.
  void Render(const TextScreen& screen, std::string& out);
  // The terminal's contents are unknown (after a resize, a resume, graphics, a message): the next
  // Render clears the terminal and draws every cell.
  void Invalidate() { valid_ = false; }
  // The window's size in cells; a new one moves the screen to its middle (and draws it anew).
  void SetWindow(int columns, int rows);

 private:
  void AppendAttr(uint8_t attr, std::string& out);
  void AppendCursorShape(const TextScreen& screen, std::string& out);

  void AppendMoveTo(int column, int row, std::string& out) const;
  void AppendBlackSurround(std::string& out);

  Colours mode_;
  int windowColumns_ = kColumns, windowRows_ = kRows;
  int left_ = 0, top_ = 0;  // the cells left of and above the screen
  bool valid_ = false;
  TextScreen shown_;
  int sgrAttr_ = -1;     // the attribute the terminal's SGR state stands for; -1 unknown
  int shownShape_ = -1;  // DECSCUSR value last sent; -1 none yet
  bool shownVisible_ = false;
  bool cursorPlaced_ = false;  // the terminal's cursor stands where shown_ has it
};

}  // namespace vampires
