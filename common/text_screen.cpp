/*
 * Copies cells of the screen out as plain text, without their attributes.
 */
#include "common/text_screen.hpp"

namespace vampires {

std::string TextScreen::RowText(int row) const { return Text(1, row, kColumns); }

std::string TextScreen::Text(int column, int row, int count) const {
  std::string text;
  // Stops at column 80: column 78 with count 5 gives three characters.
  for (int c = column; c < column + count && c <= kColumns; ++c) text += At(c, row).ch;
  return text;
}

}  // namespace vampires
