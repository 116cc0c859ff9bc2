#pragma once
#include "common/console.hpp"

namespace vampires {

// "<Esc> to quit" in light blue at (5,25) under a search or a listing; the text colour is light
// grey again afterwards.
void WriteEscPrompt(Console& con);

}  // namespace vampires
