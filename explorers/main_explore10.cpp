#include "explorer_programs.hpp"

int main(int argc, char** argv) {
  return vampires::RunProgram(argc, argv, vampires::kExplore10Info, vampires::RunExplore10);
}
