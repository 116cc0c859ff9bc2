/*
 * Draws a one-line notice at the given cell and holds it until a key is pressed; the background is
 * whatever the caller has set.
 */
#include "explorers/missing_file_message.hpp"

#include "common/pc_colours.hpp"

namespace vampires {

void ShowMissingFileMessage(Console& con, int column, int row, std::string_view fileName) {
  con.SetTextColor(kYellow);
  con.MoveCursor(column, row);
  con.WriteText(" The data file \"");
  con.WriteText(fileName);
  con.WriteText("\" is not found  <Enter>");
  con.WriteLineEnd();
  con.SetTextColor(kLightGrey);
  (void)con.ReadKey();
}

}  // namespace vampires
