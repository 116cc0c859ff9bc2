#pragma once
#include "common/console.hpp"
#include "longmul/longmul_state.hpp"

namespace vampires {

// The whole entry screen with the frame of the long multiplication ("x" and the dashes under
// Num2); rebuilds Dashes18 and Dashes36. Leaves white on blue and the cursor shown.
void DrawEntryScreen(Console& con, LongmulState& st);
// The fixed texts of the entry screen, on a cleared screen.
void DrawEntryTexts(Console& con);
// Asks for Num1 and Num2 until both entries are 18 digits, then sets Num1, Num2 and One. "q" or
// "Q" as either entry ends the program through the credits screen.
void ReadNumbers(Console& con, LongmulState& st);

}  // namespace vampires
