#include "explorer_settings.hpp"

namespace vampires {

namespace {
// Honest lines about this software; each fits the credits box from column 37 (38 cells, 39 in
// explore10).
constexpr std::array<std::string_view, 6> kMakerCredits = {
    "The vampire number explorers",    // who made it
    "Free teaching software",          // what it is
    "Source and README: the project",  // where it lives
    "Runs in an 80 x 25 terminal",     // where it runs
    "Questions: see the README file",  // how to ask
    "oeis.org/A014575",                // the public table of vampire numbers
};
}  // namespace

const ExplorerSettings kExplore6Shell = {
    "Quorvane",
    25,
    {"Search for Six Digit Vampires.", "Plot Graph - the Tallomere.", "Quit"},
    'S',
    43,
    kMakerCredits,
};

const ExplorerSettings kExplore8Shell = {
    "Quorvane",
    25,
    {"Search for Eight Digit Vampires.", "Plot Graph - the Tallomere.", "Quit"},
    'S',
    43,
    kMakerCredits,
};

const ExplorerSettings kExplore10Shell = {
    "Selvanix",
    17,
    {"Display some Selvanix.", "Plot Graph - The Tallomere - All 108,625 numbers.", "Quit"},
    'D',
    44,
    kMakerCredits,
};

}  // namespace vampires
