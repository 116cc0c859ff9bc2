#pragma once
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "common/exit_status.hpp"

namespace vampires::vampgen {

// Which vampgen runs: its name as installed ("vampgen", "vampgen-mpi"), which its help, messages
// and --version use, and whether it was built with the MPI mode.
struct VampgenBuild {
  std::string_view name = "vampgen";
  bool withMpi = false;
};

// The whole command line of vampgen, without the program name. `errIsTerminal` turns on the
// progress line of long runs.
int RunVampgen(const VampgenBuild& build, std::span<const std::string> args, std::ostream& out,
               std::ostream& err, bool errIsTerminal);

}  // namespace vampires::vampgen
