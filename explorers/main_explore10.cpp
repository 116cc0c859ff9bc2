/*
 * Starts explore10 by handing its description and body to the runner.
 */
#include "explorers/explorer_programs.hpp"
#include "frontends/program_runner.hpp"

int main(int argc, char** argv) {
  return vampires::RunProgram(argc, argv, vampires::kExplore10Info, vampires::RunExplore10);
}
