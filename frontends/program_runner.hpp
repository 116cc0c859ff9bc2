#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "console.hpp"
#include "frontend.hpp"

namespace vampires {

struct ProgramInfo {
  std::string_view name;     // "explore6"
  std::string_view summary;  // one line: what the program does
  std::string_view keys;     // the keys of the program, for --help (lines ending in '\n')
};

using ProgramBody = std::function<void(Console&)>;

// The outcome of one run of a program body on a front-end.
struct RunOutcome {
  int status = 0;
  std::string message;  // a run-time error's text, for standard error
};

// Runs `body` on a fresh console over `frontend` until it returns or the program ends.
RunOutcome RunOnFrontend(Frontend& frontend, const ProgramBody& body);

// The whole of main(): the command line (--keys, --screens, --help, --version), the front-end, the
// run, and the exit status.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body);

}  // namespace vampires
