#pragma once
#include "apps/program_registry.hpp"
#include "common/run_on_frontend.hpp"

namespace vampires {

// The whole of main(): the command line (--keys, --screens, --help, --version), the front-end, the
// run, and the exit status.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body);

}  // namespace vampires
