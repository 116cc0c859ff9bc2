#include "explorers/explorer_programs.hpp"

#include "explorers/attractor_plot.hpp"
#include "explorers/candidate_search.hpp"
#include "explorers/shell.hpp"
#include "explorers/ten_digit_listing.hpp"

namespace vampires {

const ProgramInfo kExplore6Info = {
    "explore6",
    "Searches every pair of three-digit fangs for six-digit vampire candidates, and plots the\n"
    "fang pairs of vamp6gph.dat.",
    "  S          search for six-digit vampires (Esc stops the search)\n"
    "  P          list the pairs of vamp6gph.dat (any key a page), then plot them (any key)\n"
    "  Q or Esc   quit through the credits screen (any key ends it)\n"
    "  Ctrl-C     stop at once (exit status 255)\n",
    "vamp6gph.dat",
    13'500,  // polls a second: the 405,450 pairs of the search in about 30 s
};

const ProgramInfo kExplore8Info = {
    "explore8",
    "Searches every pair of four-digit fangs for eight-digit vampire candidates, and plots the\n"
    "fang pairs of vamp8gph.dat. A search that runs to its end writes end.txt into the working\n"
    "directory.",
    "  S          search for eight-digit vampires (Esc stops the search)\n"
    "  P          plot the pairs of vamp8gph.dat (any key returns)\n"
    "  Q or Esc   quit through the credits screen (any key ends it)\n"
    "  Ctrl-C     stop at once (exit status 255)\n",
    "vamp8gph.dat",
    100'000,  // polls a second: a first fang about every tenth of a second, a candidate every few
};

const ProgramInfo kExplore10Info = {
    "explore10",
    "Pages through the ten-digit vampire numbers of vab10000.txt and plots the fang pairs of\n"
    "vamp10gh.txt.",
    "  D          list vab10000.txt, 42 lines a page (any key a page, Esc stops, Q at the end)\n"
    "  P          plot the pairs of vamp10gh.txt (any key returns)\n"
    "  Q or Esc   quit through the credits screen (any key ends it)\n"
    "  Ctrl-C     stop at once (exit status 255)\n",
    "vab10000.txt and vamp10gh.txt",
    200,  // polls a second: the listing's lines a few at a frame
};

void RunExplore6(Console& con) {
  Explore6Plot plot(con);
  RunExplorer(con, kExplore6Shell,
              {[&] { SearchCandidates(con, kSearch6); }, [&] { plot.Run(con); }});
}

void RunExplore8(Console& con) {
  Explore8Plot plot(con);
  RunExplorer(con, kExplore8Shell,
              {[&] { SearchCandidates(con, kSearch8); }, [&] { plot.Run(con); }});
}

void RunExplore10(Console& con) {
  TenDigitListing listing(con);
  Explore10Plot plot(con);
  RunExplorer(con, kExplore10Shell, {[&] { listing.Run(con); }, [&] { plot.Run(con); }});
}

}  // namespace vampires
