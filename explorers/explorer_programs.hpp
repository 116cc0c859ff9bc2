#pragma once
#include "common/console.hpp"
#include "common/program_info.hpp"

namespace vampires {

// Each explorer's whole run on a ready console: its state, then the menu loop.
void RunExplore6(Console& con);
void RunExplore8(Console& con);
void RunExplore10(Console& con);

extern const ProgramInfo kExplore6Info;
extern const ProgramInfo kExplore8Info;
extern const ProgramInfo kExplore10Info;

}  // namespace vampires
