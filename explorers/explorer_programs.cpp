/*
 * Builds each explorer's state as local objects and hands the shell two callbacks that capture
 * them by reference. RunExplorer calls them while those objects are still alive, so state kept in
 * a plot or listing lasts from one menu choice to the next.
 */
#include "explorers/explorer_programs.hpp"

#include "explorers/attractor_plot.hpp"
#include "explorers/candidate_search.hpp"
#include "explorers/shell.hpp"
#include "explorers/ten_digit_listing.hpp"

namespace vampires {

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
