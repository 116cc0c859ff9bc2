#pragma once
#include "common/console.hpp"
#include "longmul/longmul_state.hpp"

namespace vampires {

// FangText from Num1 and Num2, a line end at the cursor, then ProductText from Product.
void DigitsToText(Console& con, LongmulState& st);
// The digit-marking test of the 36 fang digits against the 36 product digits; a pass is announced
// with "VAMPIRE !", the running count and the "<Enter>" pause.
void TestVampire(Console& con, LongmulState& st);
// "<Enter>" at (20,11), one key read and dropped, the prompt blanked.
void EnterPause(Console& con);

// The two texts alone, without the line end of DigitsToText.
void FillFangText(LongmulState& st);
void FillProductText(LongmulState& st);
// The digit-marking test alone: true when the fang digits rearrange the product digits.
// Consumes ProductText.
bool DigitsMatch(LongmulState& st);

}  // namespace vampires
