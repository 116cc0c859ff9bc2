#pragma once
#include "console.hpp"

namespace vampires {

// The fixed values of the fang-pair candidate search of one program.
struct SearchSettings {
  int fangDigits;  // 3 in explore6, 4 in explore8
};

extern const SearchSettings kSearch6;
extern const SearchSettings kSearch8;

// The S entry: every pair of n-digit fangs a <= b, live, with the paged candidate list.
void SearchCandidates(Console& con, const SearchSettings& settings);

}  // namespace vampires
