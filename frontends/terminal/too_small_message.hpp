#pragma once
#include <string>
#include <vector>

namespace vampires {

// The message shown while the terminal is smaller than the 80 x 25 the programs need, wrapped
// between words to `columns` (a size such as "80 x 25" is never split), at most `rows` lines.
std::vector<std::string> TooSmallLines(int columns, int rows);

// Appends what clears the terminal and shows those lines from its top-left corner.
void AppendTooSmallMessage(int columns, int rows, std::string& out);

}  // namespace vampires
