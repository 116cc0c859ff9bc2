#pragma once
#include <array>
#include <string_view>

namespace vampires {

// The fixed per-program values of a menu explorer's shell.
struct ExplorerSettings {
  std::string_view menuTitle;
  int entryColumn;
  std::array<std::string_view, 3> entries;  // on rows 14, 17 and 20
  char firstEntryKey;                       // S, or D in explore10
  int creditsWidth;
  std::array<std::string_view, 6> makerCredits;  // rows 13 to 17, then row 20 (a web address)
};

extern const ExplorerSettings kExplore6Shell;
extern const ExplorerSettings kExplore8Shell;
extern const ExplorerSettings kExplore10Shell;

}  // namespace vampires
