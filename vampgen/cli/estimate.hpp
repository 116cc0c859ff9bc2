#pragma once
#include <iosfwd>

#include "vampgen/run/search_request.hpp"

namespace vampires::vampgen {

// Times a few bands spread over the request's range on its threads and prints the expected time
// of the whole search, scaled by the candidate pairs (the search's work is in proportion to them).
int RunEstimate(const SearchRequest& request, std::ostream& out, std::ostream& err);

}  // namespace vampires::vampgen
