#pragma once
#include <string>

namespace vampires::testing {

// What a program of the run directory did when run as a process.
struct ProgramRun {
  int status = -1;  // its exit status; -1 when it did not exit normally
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// Runs `program` of the run directory with `args` (quoted for the shell) in a fresh working
// folder, with the variables `environment` ("NAME=value ...", may be empty) and standard input
// from /dev/null.
ProgramRun RunProgram(const std::string& program, const std::string& args,
                      const std::string& environment = "");

}  // namespace vampires::testing
