#pragma once
#include "common/console.hpp"
#include "longmul/longmul_state.hpp"

namespace vampires {

// The digit-marking test of the 36 fang digits against the 36 product digits; a pass is announced
// with "VAMPIRE !", the running count and the "<Enter>" pause.
void TestVampire(Console& con, LongmulState& st);
// "<Enter>" at (20,11), one key read and dropped, the prompt blanked.
void EnterPause(Console& con);

// FangText from Num1 and Num2, ProductText from Product.
void FillTexts(LongmulState& st);
// The digit-marking test alone: true when the fang digits rearrange the product digits.
// Consumes ProductText.
bool DigitsMatch(LongmulState& st);

}  // namespace vampires
