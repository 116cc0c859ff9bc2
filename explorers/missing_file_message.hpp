#pragma once
#include <string_view>

#include "common/console.hpp"

namespace vampires {

// " The data file "NAME" is not found  <Enter>" in yellow over the menu at (column, row), then a
// wait for any key. Leaves text colour 7.
void ShowMissingFileMessage(Console& con, int column, int row, std::string_view fileName);

}  // namespace vampires
