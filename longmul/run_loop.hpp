#pragma once
#include "console.hpp"
#include "program_runner.hpp"

namespace vampires {

// longmul18's main routine on a ready console; ends only through the credits screen.
void RunLoop(Console& con);

extern const ProgramInfo kLongmul18Info;

}  // namespace vampires
