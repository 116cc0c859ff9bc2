#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/key.hpp"
#include "common/result.hpp"

namespace vampires {

// One key of a --keys script; with `afterPolls` it is typed once that many more keyboard polls
// have found none (or at an earlier blocking read).
struct ScriptedKey {
  Key key;
  std::optional<int> afterPolls;
  friend bool operator==(const ScriptedKey&, const ScriptedKey&) = default;
};

// Parses a script such as "S<after 100><Esc>Q<Enter>"; a fault is a one-line error.
Result<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script);

}  // namespace vampires
