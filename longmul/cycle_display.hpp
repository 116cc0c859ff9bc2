#pragma once
#include "common/console.hpp"
#include "longmul/longmul_state.hpp"

namespace vampires {

// The 18 digits of `digits` at the cursor, no separators, no line end.
void WriteDigits(Console& con, const Digits18& digits);
// Grid rows 1 to 18 at columns 37 to 72 of rows 5 to 22; cells left of a row's first digit that
// is not 0 are blank, up to and including its carry column.
void ShowGrid(Console& con, const LongmulState& st);
// Dashes36 on row 23 and `p` on row 24 (columns 37 to 72); a 0 in position 1 shows as a blank.
void ShowProduct(Console& con, const LongmulState& st, const Digits36& p);

}  // namespace vampires
