#pragma once
#include <iosfwd>

#include "vampgen/cli/cli_options.hpp"

namespace vampires::vampgen {

// Times a few bands spread over the command's range on its threads and prints the expected time
// of the whole search, scaled by the candidate pairs (the search's work is in proportion to them).
int RunEstimate(const Command& command, std::ostream& out, std::ostream& err);

}  // namespace vampires::vampgen
