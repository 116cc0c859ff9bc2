#pragma once
#include <string>
#include <vector>

#include "common/key.hpp"

namespace vampires {

// The message shown while the terminal is smaller than the 80 x 25 the programs need: what is
// wrong, the keys that leave, and how to get the room. Wrapped between words to `columns` (a size
// such as "80 x 25" or a command is never split), paragraphs apart where the rows allow, at most
// `rows` lines; where they do not, the ways to get the room are left out first, and the keys
// that leave stay to the last.
std::vector<std::string> TooSmallLines(int columns, int rows);

// Appends what clears the terminal and shows those lines from its top-left corner.
void AppendTooSmallMessage(int columns, int rows, std::string& out);

// Whether a key typed at the message ends the program as a user's own leaving does (q, Q or Esc;
// Ctrl-C always ends it, as Ctrl-Break). Every other key acts on nothing the user can see and is
// dropped.
bool LeavesTooSmallMessage(Key key);

}  // namespace vampires
