#pragma once
#include "longmul/longmul_state.hpp"

namespace vampires::testing {

// One cycle of longmul18's arithmetic and test without the screen: AddOne, the multiplication,
// the texts and the digit-marking test. True on a pass. For measuring the arithmetic alone.
bool MultiplyAndTest(LongmulState& st);

}  // namespace vampires::testing
