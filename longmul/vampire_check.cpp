#include "longmul/vampire_check.hpp"

#include <span>

#include "common/mark_digits.hpp"
#include "common/pc_colours.hpp"

namespace vampires {

void FillTexts(LongmulState& st) {
  for (int i = 1; i <= 18; ++i) {
    st.FangText[i] = static_cast<char>('0' + st.Arith.Num1[i]);
    st.FangText[18 + i] = static_cast<char>('0' + st.Arith.Num2[i]);
  }
  // Position 1 takes part even when it is a 0 shown as a blank.
  for (int i = 1; i <= 36; ++i) st.ProductText[i] = static_cast<char>('0' + st.Arith.Product[i]);
}

bool DigitsMatch(LongmulState& st) {
  return MarkDigits(std::span<const char>(st.FangText.data() + 1, 36),
                    std::span<char>(st.ProductText.data() + 1, 36));
}

void EnterPause(Console& con) {
  con.MoveCursor(20, 11);
  con.WriteText("<Enter>");
  (void)con.ReadKey();  // any key; it has no other effect
  con.MoveCursor(20, 11);
  con.WriteText("       ");
}

void TestVampire(Console& con, LongmulState& st) {
  if (!DigitsMatch(st)) return;
  con.SetTextColor(kYellow);
  con.MoveCursor(9, 8);
  con.WriteText("VAMPIRE !");
  con.WriteLineEnd();
  ++st.VampireCount;
  // The count stays on screen, in yellow, until the next pass or the next entry screen.
  con.MoveCursor(10, 9);
  con.WriteText("* ");
  con.WriteInt(st.VampireCount, 0);
  con.WriteText(" *");
  con.SetTextColor(kWhite);
  EnterPause(con);
  con.MoveCursor(9, 8);
  con.WriteText("         ");
  con.WriteLineEnd();
}

}  // namespace vampires
