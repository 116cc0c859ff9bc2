#pragma once
// A shell command of the build, install and package tests, with what it printed on standard
// output and error together, and its standard input on /dev/null.
#include <filesystem>
#include <string>

#include "tests/support/shell_command.hpp"

namespace vampires::testing {

struct CommandRun {
  int status = -1;  // the exit status; -1 when the command did not end normally
  std::string output;
};

// A path as one word of a shell command line.
inline std::string Quote(const std::filesystem::path& path) { return Quote(path.string()); }

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  run.output = Shell("{ " + command + "\n} 2>&1 </dev/null", &run.status);
  return run;
}

}  // namespace vampires::testing
