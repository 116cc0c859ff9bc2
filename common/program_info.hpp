#pragma once
#include <functional>
#include <string_view>

namespace vampires {

class Console;

// What a program tells the runner about itself: its name and the text of its --help.
struct ProgramInfo {
  std::string_view name;            // "explore6"
  std::string_view summary;         // one line: what the program does
  std::string_view keys;            // the keys of the program, for --help (lines ending in '\n')
  std::string_view dataFiles = {};  // the data files it reads ("vamp6gph.dat"), empty for none
  // The pace a person can follow, in keyboard polls a second (each step of a long screen polls
  // once); 0: the program is never held back.
  double pollsPerSecond = 0;
};

// A program's whole run on a ready console.
using ProgramBody = std::function<void(Console&)>;

}  // namespace vampires
