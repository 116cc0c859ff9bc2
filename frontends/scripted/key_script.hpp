#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/key.hpp"

namespace vampires {

// One key of a --keys script; with `afterPolls` it is typed once that many more keyboard polls
// have found none (or at an earlier blocking read).
struct ScriptedKey {
  Key key;
  std::optional<int> afterPolls;
  friend bool operator==(const ScriptedKey&, const ScriptedKey&) = default;
};

// Parses a script such as "S<after 100><Esc>Q<Enter>". On a fault returns nothing and sets `error`.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script, std::string& error);

}  // namespace vampires
