#include <cstdlib>
#include <string>

#include "vampgen/search/mpi_search.hpp"

namespace vampires::vampgen {

bool RunningUnderMpi() {
  // Open MPI's launcher sets the first; PMI-based launchers (Slurm's srun, MPICH) the second.
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
    if (const char* size = std::getenv(name); size != nullptr && std::atoi(size) > 1) return true;
  }
  return false;
}

}  // namespace vampires::vampgen
