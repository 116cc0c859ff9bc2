#pragma once
// The search spread over the ranks of an MPI job: rank 0 hands out pieces of work (a stretch of
// bands each, smaller as the work runs out) to ranks that ask for it, takes their results back
// band by band, and writes the output and the checkpoint in band order; every other rank searches
// the pieces it is given on its own threads.
#include <iosfwd>

#include "vampgen/run/search_request.hpp"

namespace vampires::vampgen {

// Whether this process was started by mpirun (with more than one rank).
bool RunningUnderMpi();

// Whether this process was started by mpirun or another MPI launcher, with any number of ranks:
// its standard output then goes through the launcher's forwarding.
bool StartedByLauncher();

// This process's rank in the MPI job that started it, as its launcher tells it before MPI is
// started; 0 outside one.
int RankFromLauncher();

// Built without MPI: a message saying so, exit status 1.
int RunMpiSearch(const SearchRequest& request, std::ostream& out, std::ostream& err,
                 bool errIsTerminal);

}  // namespace vampires::vampgen
