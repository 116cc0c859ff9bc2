#pragma once
// vampgen as an MPI job of this machine, under Open MPI's real mpirun: the shell command that
// starts it and the rank processes it runs as.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/real_part.hpp"

namespace vampires::testing {

// The vampgen of the run directory.
std::string VampgenProgram();

// Why MPI jobs cannot run here (mpirun missing, vampgen built without MPI), or empty.
std::string MpiMissing();

// The shell command for `ranks` ranks of vampgen with `args` (quoted already), oversubscribed,
// with `mpirunArgs` for mpirun itself, output to `out`, errors to `err`. It execs mpirun, so
// that the shell's process is mpirun's.
std::string MpirunCommand(int ranks, const std::string& mpirunArgs, const std::string& args,
                          const std::filesystem::path& out, const std::filesystem::path& err);

// The rank processes that mpirun started, as pid and rank.
std::vector<std::pair<pid_t, int>> RanksOf(pid_t mpirun);

// Whether the process is gone (a zombie counts: it has ended, only its status is left).
bool Gone(pid_t pid);

// Whether the process catches `signal` (a handler of its own is set).
bool Catches(pid_t pid, int signal);

}  // namespace vampires::testing

// Skips (fails in CI) unless MPI jobs of vampgen can run here.
#define SKIP_WITHOUT_MPI()                                         \
  do {                                                             \
    const std::string missing = ::vampires::testing::MpiMissing(); \
    REQUIRE_REAL_PART(missing.empty(), missing);                   \
  } while (false)
