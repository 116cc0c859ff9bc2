#include "longmul/run_loop.hpp"

#include "common/key.hpp"
#include "common/screen_toolkit.hpp"
#include "longmul/credits_screen.hpp"
#include "longmul/cycle_display.hpp"
#include "longmul/entry_screen.hpp"
#include "longmul/vampire_check.hpp"

namespace vampires {

void AdvanceCycle(LongmulState& st) {
  AddOne(st.Arith);
  Multiply(st.Arith);
  FillTexts(st);
}

void RunCycle(Console& con, LongmulState& st) {
  // The work first, then the screen: the screen shows only its results, and nothing between
  // them reads a key.
  AdvanceCycle(st);
  con.MoveCursor(55, 3);
  WriteDigits(con, st.Arith.Num2);
  ShowGrid(con, st);
  ShowProduct(con, st, st.Arith.Product);
  con.WriteLineEnd();  // from the end of the product's row to row 25; changes nothing on screen
  TestVampire(con, st);
  st.LastKey = '-';
  if (con.KeyWaiting()) st.LastKey = con.ReadKey();  // at most one key a cycle
}

void RunRound(Console& con, LongmulState& st) {
  DrawEntryScreen(con, st);
  st.VampireCount = 0;
  ReadNumbers(con, st);
  SwitchCursor(con, '-');
  con.MoveCursor(55, 2);
  WriteDigits(con, st.Arith.Num1);
  for (;;) {
    RunCycle(con, st);
    if (st.LastKey == 'q' || st.LastKey == 'Q') ShowCredits(con);
    if (st.LastKey == kEsc) break;
  }
  con.WriteText("esc");
  con.WriteLineEnd();
}

void RunLoop(Console& con) {
  LongmulState st;
  for (;;) RunRound(con, st);
}

}  // namespace vampires
