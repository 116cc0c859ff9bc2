#pragma once
#include <functional>

#include "common/console.hpp"
#include "explorers/explorer_settings.hpp"

namespace vampires {

// The two entries a menu explorer's shell calls: the first entry key's (search or listing) and P's.
struct ExplorerEntries {
  std::function<void()> firstEntry;
  std::function<void()> plot;
};

void DrawMainMenu(Console& con, const ExplorerSettings& settings);
// Draws the credits screen and reads one key into `menuKey`.
void ShowExplorerCredits(Console& con, const ExplorerSettings& settings, char& menuKey);
// The menu loop; ends the program with exit status 0 after the credits screen.
[[noreturn]] void RunExplorer(Console& con, const ExplorerSettings& settings,
                              const ExplorerEntries& entries);

}  // namespace vampires
