/*
 * Holds the menu and credits values the shell draws from. The first entry's key is stored apart
 * from its text, so the two must be changed together: 'S' goes with "Search", 'D' with "Display".
 */
#include "explorers/explorer_settings.hpp"

#include "common/maker_credits.hpp"

namespace vampires {

const ExplorerSettings kExplore6Shell = {
    "Quorvane", 25, {"Search for Six Digit Vampires.", "Plot Graph - the Tallomere.", "Quit"},
    'S',        43, kMakerCredits,
};

const ExplorerSettings kExplore8Shell = {
    "Quorvane", 25, {"Search for Eight Digit Vampires.", "Plot Graph - the Tallomere.", "Quit"},
    'S',        43, kMakerCredits,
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
