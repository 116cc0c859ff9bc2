#include "longmul/cycle_display.hpp"

#include <string_view>

namespace vampires {

// Each line is put together in a small buffer and written at once: the cycles redraw some 700
// cells each, as fast as they can.

void WriteDigits(Console& con, const Digits18& digits) {
  char text[18];
  for (int i = 1; i <= 18; ++i) text[i - 1] = static_cast<char>('0' + digits[i]);
  con.WriteText(std::string_view(text, sizeof text));
}

void ShowGrid(Console& con, const LongmulState& st) {
  con.WriteLineEnd();  // from the end of Num2's row; changes nothing on the screen
  for (int k = 1; k <= 18; ++k) {
    const auto& cells = st.Arith.Grid[k];
    char text[36];
    bool started = false;
    for (int c = 1; c <= 36; ++c) {
      if (cells[c] == 0 && !started && c < 20 - k) {
        text[c - 1] = ' ';
      } else {
        started = true;
        text[c - 1] = static_cast<char>('0' + cells[c]);
      }
    }
    con.MoveCursor(37, 4 + k);
    con.WriteText(std::string_view(text, sizeof text));
    con.WriteLineEnd();
  }
}

void ShowProduct(Console& con, const LongmulState& st, const Digits36& p) {
  con.MoveCursor(37, 23);
  con.WriteText(st.Dashes36);
  char text[36];
  for (int i = 1; i <= 36; ++i) text[i - 1] = static_cast<char>('0' + p[i]);
  if (p[1] == 0) text[0] = ' ';  // only the first digit is ever blanked
  con.MoveCursor(37, 24);
  con.WriteText(std::string_view(text, sizeof text));
}

}  // namespace vampires
