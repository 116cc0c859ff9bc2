#pragma once
#include "common/console.hpp"
#include "common/program_body.hpp"

namespace vampires {

// Each explorer's whole run on a ready console: its state, then the menu loop.
void RunExplore6(Console& con);
void RunExplore8(Console& con);
void RunExplore10(Console& con);

}  // namespace vampires
