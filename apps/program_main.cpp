// The main of every program of apps/programs.json: the build compiles it once a program, with
// VAMPIRES_PROGRAM naming it.
#include <cstdio>

#include "apps/program_registry.hpp"
#include "apps/program_runner.hpp"
#include "common/exit_status.hpp"

int main(int argc, char** argv) {
  const vampires::RegisteredProgram* program = vampires::FindProgram(VAMPIRES_PROGRAM);
  if (program == nullptr) {  // a build fault: the program's name is not in the table
    std::fputs(VAMPIRES_PROGRAM ": not in the program table\n", stderr);
    return vampires::kStatusInternalError;
  }
  return vampires::RunProgram(argc, argv, program->info, program->run);
}
