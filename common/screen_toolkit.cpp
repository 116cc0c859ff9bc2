#include "common/screen_toolkit.hpp"

#include <algorithm>
#include <string>

#include "common/pc_colours.hpp"

namespace vampires {

void WriteLine(Console& con, int column, int row, std::string_view text) {
  con.MoveCursor(column, row);
  con.WriteText(text);
  con.WriteLineEnd();
}

void SwitchCursor(Console& con, char sign) {
  if (sign == '+') con.SetCursorShape(6, 7);
  else con.SetCursorShape(255, 0);
}

void DrawShadowBox(Console& con, int16_t top, int16_t left, int16_t width, int16_t height,
                   int16_t colour) {
  const std::string strip(static_cast<std::size_t>(std::clamp<int>(width, 0, 80)), ' ');
  con.SetBackground(colour);
  con.MoveCursor(left, top);
  con.WriteText(strip);
  con.WriteLineEnd();
  for (int row = top + 1; row <= top + height - 2; ++row) {
    con.MoveCursor(left, row);
    con.SetBackground(colour);
    con.WriteText(strip);
    con.MoveCursor(left + width, row);
    con.SetBackground(kBlack);
    con.WriteText(" ");
    con.WriteLineEnd();
  }
  // A box without middle rows never set the black background above; its last row is a black
  // shadow row all the same.
  con.SetBackground(kBlack);
  con.MoveCursor(left + 1, top + height - 1);
  con.WriteText(strip);
  con.WriteLineEnd();
}

void DrawHotLetterLine(Console& con, int16_t column, int16_t row, std::string_view text) {
  text = text.substr(0, 70);
  con.MoveCursor(column, row);
  con.SetTextColor(kWhite);
  if (!text.empty()) con.WriteChar(text.front());
  con.SetTextColor(kBlue);
  if (text.size() > 1) con.WriteText(text.substr(1));
}

}  // namespace vampires
