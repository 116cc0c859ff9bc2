#pragma once
#include <string>

#include "common/frontend.hpp"
#include "common/program_body.hpp"

namespace vampires {

// The outcome of one run of a program body on a front-end.
struct RunOutcome {
  int status = 0;
  std::string message;  // a run-time error's text, for standard error
};

// Runs `body` on a fresh console over `frontend` until it returns or the program ends. Every
// front-end (terminal, scripted, web) runs programs through this one function.
RunOutcome RunOnFrontend(Frontend& frontend, const ProgramBody& body);

}  // namespace vampires
