#pragma once
// The suite's programs as apps/programs.json describes them; the build writes the table
// (program_registry.cpp in the build tree) from that file.
#include <span>
#include <string_view>

#include "common/program_body.hpp"

namespace vampires {

// What a program tells the runner about itself: its name and the text of its --help.
struct ProgramInfo {
  std::string_view name;            // "explore6"
  std::string_view summary;         // what the program does, lines joined by '\n'
  std::string_view keys;            // the keys of the program, for --help (lines ending in '\n')
  std::string_view dataFiles = {};  // the data files it reads, " and " between, empty for none
  bool plots = false;               // whether it shows graphics
  // The pace a person can follow, in keyboard polls a second (each step of a long screen polls
  // once); 0: the program is never held back.
  double pollsPerSecond = 0;
};

struct RegisteredProgram {
  ProgramInfo info;
  void (*run)(Console&);
};

// Every program, in the order of apps/programs.json.
std::span<const RegisteredProgram> Programs();

// The program of that name, or nullptr. Names are compared whole: no prefix, no other property.
const RegisteredProgram* FindProgram(std::string_view name);

}  // namespace vampires
