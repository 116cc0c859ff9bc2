#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace vampires::testing {

// The suite's programs, as apps/programs.json lists them.
inline std::vector<std::string> ProgramNames() {
  std::istringstream names(VAMPIRES_PROGRAMS);
  std::vector<std::string> programs;
  for (std::string name; names >> name;) programs.push_back(name);
  return programs;
}

}  // namespace vampires::testing
