#pragma once
#include "common/console.hpp"

namespace vampires {

// The credits screen, a wait for any key, the cursor shown again, and the end of the program
// with exit status 0.
[[noreturn]] void ShowCredits(Console& con);

}  // namespace vampires
