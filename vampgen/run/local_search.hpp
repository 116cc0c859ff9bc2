#pragma once
#include <iosfwd>

#include "vampgen/run/search_request.hpp"

namespace vampires::vampgen {

// A search on this machine's threads, with its checkpoint and output. Returns the exit status.
int RunLocalSearch(const SearchRequest& request, std::ostream& out, std::ostream& err,
                   bool errIsTerminal);

}  // namespace vampires::vampgen
