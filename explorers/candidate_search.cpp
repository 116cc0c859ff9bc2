#include "candidate_search.hpp"

namespace vampires {

const SearchSettings kSearch6 = {3};
const SearchSettings kSearch8 = {4};

void SearchCandidates(Console&, const SearchSettings&) {}

}  // namespace vampires
