#pragma once
// vampgen's command line run inside the test process: what it printed and its status.
#include <sstream>
#include <string>
#include <vector>

#include "vampgen/cli/vampgen_cli.hpp"

namespace vampires::testing {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// `errIsTerminal`: whether standard error counts as a terminal (progress lines are drawn there).
inline ToolRun Vampgen(const std::vector<std::string>& args, bool errIsTerminal = false) {
  std::ostringstream out, err;
  const int status = vampgen::RunVampgen(vampgen::VampgenBuild{}, args, out, err, errIsTerminal);
  return {status, out.str(), err.str()};
}

}  // namespace vampires::testing
