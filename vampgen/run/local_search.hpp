#pragma once
#include <iosfwd>

#include "vampgen/cli/cli_options.hpp"

namespace vampires::vampgen {

// A search on this machine's threads, with its checkpoint and output. Returns the exit status.
int RunLocalSearch(const Command& command, std::ostream& out, std::ostream& err,
                   bool errIsTerminal);

}  // namespace vampires::vampgen
