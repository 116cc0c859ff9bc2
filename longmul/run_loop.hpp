#pragma once
#include "common/console.hpp"
#include "common/program_body.hpp"
#include "longmul/longmul_state.hpp"

namespace vampires {

// longmul18's main routine on a ready console; ends only through the credits screen.
void RunLoop(Console& con);

// One round: the entry screen and both numbers, then cycle after cycle until Esc at the poll, and
// "esc" with a line end where the cursor stands. q or Q at the poll ends the program.
void RunRound(Console& con, LongmulState& st);

// One cycle's work without the screen, its steps in their order: Num2 raised by one, the
// multiplication, and the texts of the digit-marking test.
void AdvanceCycle(LongmulState& st);

// One cycle: Num2 raised by one, drawn with the whole grid and product, the vampire test, and one
// keyboard poll whose key (or '-') is left in LastKey.
void RunCycle(Console& con, LongmulState& st);

}  // namespace vampires
