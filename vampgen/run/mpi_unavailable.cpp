/*
 * Refuses an MPI search in a build without MPI: every rank returns failure, and the rank is read
 * from the launcher's environment, so no MPI call is needed.
 */
#include <ostream>

#include "common/exit_status.hpp"
#include "vampgen/run/mpi_search.hpp"

namespace vampires::vampgen {

int RunMpiSearch(const SearchRequest&, std::ostream&, std::ostream& err, bool) {
  if (RankFromLauncher() > 0) return kStatusFailure;  // rank 0 says it, once for the job
  err << "vampgen: this vampgen was built without MPI; to use --mpi or mpirun, run vampgen-mpi "
         "(the vampires-mpi package), or install Open MPI (Debian: libopenmpi-dev openmpi-bin) "
         "and build vampgen again\n";
  return kStatusFailure;
}

}  // namespace vampires::vampgen
