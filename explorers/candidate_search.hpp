#pragma once
#include <cstdint>
#include <string_view>

#include "common/console.hpp"

namespace vampires {

// How a search that reaches its last pair ends.
enum class SearchEnding {
  ClosingMessage,  // explore6: the closing message, then a wait for Enter
  MarkerFile,      // explore8: "end.txt" holding "program ended", then back to the menu at once
};

// The fixed values of the fang-pair candidate search of one program.
struct SearchSettings {
  int fangDigits;           // n, 3 or 4: 2n digits are compared, p's field on row 1 is 2n wide
  int32_t firstFang;        // the lowest first fang a; the second fang b runs from a
  int32_t lastFang;         // the highest fang, for a and for b
  int32_t threshold;        // a pair is tested when its product exceeds this
  std::string_view header;  // row 1 from column 1
  int firstPartColumn;      // "a x" of the progress line, row 1
  int secondPartColumn;     // "b = p" of the progress line, row 1
  int listColumnStep;       // from one list column to the next (rows 3 to 24 each)
  int listColumnLimit;      // a list column beyond this starts a new page at column 1
  SearchEnding ending;
};

extern const SearchSettings kSearch6;
extern const SearchSettings kSearch8;

// The S entry: every pair of n-digit fangs a <= b, live, with the paged candidate list.
void SearchCandidates(Console& con, const SearchSettings& settings);

// explore6's message after a complete run, on the last page; waits for Enter.
void ShowClosingMessage(Console& con);

}  // namespace vampires
