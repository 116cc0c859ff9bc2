#pragma once
#include <array>
#include <string_view>

namespace vampires {

// The six maker lines of every credits screen: honest lines about this software. Each fits the
// narrowest credits box (38 cells from column 37).
inline constexpr std::array<std::string_view, 6> kMakerCredits = {
    "The vampire number explorers",        // who made it
    "Free teaching software",              // what it is
    "Source code comes with the program",  // where it lives
    "Runs in an 80 x 25 terminal",         // where it runs
    "Questions: see the README file",      // how to ask
    "oeis.org/A014575",                    // the public table of vampire numbers
};

}  // namespace vampires
