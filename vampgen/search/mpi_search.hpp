#pragma once
// The search spread over the ranks of an MPI job: rank 0 hands out bands one at a time to ranks
// that ask for work, takes their results back, and writes the output and the checkpoint in band
// order; every other rank searches the bands it is given on its own threads.
#include <iosfwd>

#include "vampgen/cli/cli_options.hpp"

namespace vampires::vampgen {

// Whether this process was started by mpirun (with more than one rank).
bool RunningUnderMpi();

// This process's rank in the MPI job that started it, as its launcher tells it before MPI is
// started; 0 outside one.
int RankFromLauncher();

// Built without MPI: a message saying so, exit status 1.
int RunMpiSearch(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace vampires::vampgen
