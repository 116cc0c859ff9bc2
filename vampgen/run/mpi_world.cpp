#include <cstdlib>
#include <string>

#include "vampgen/run/mpi_search.hpp"

namespace vampires::vampgen {

bool RunningUnderMpi() {
  // Open MPI's launcher sets the first; PMI-based launchers (Slurm's srun, MPICH) the second.
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
    if (const char* size = std::getenv(name); size != nullptr && std::atoi(size) > 1) return true;
  }
  return false;
}

bool StartedByLauncher() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

int RankFromLauncher() {
  for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK"}) {
    if (const char* rank = std::getenv(name); rank != nullptr) return std::atoi(rank);
  }
  return 0;
}

}  // namespace vampires::vampgen
