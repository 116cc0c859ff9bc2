/*
 * Puts the quit hint on row 25, with no line end after it.
 */
#include "explorers/esc_prompt.hpp"

#include "common/pc_colours.hpp"

namespace vampires {

void WriteEscPrompt(Console& con) {
  con.SetTextColor(kLightBlue);
  con.MoveCursor(5, 25);
  con.WriteText("<Esc> to quit");
  con.SetTextColor(kLightGrey);
}

}  // namespace vampires
