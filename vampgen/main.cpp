#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "vampgen/cli/vampgen_cli.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The build says which vampgen this is (vampgen/CMakeLists.txt).
  const vampires::vampgen::VampgenBuild build{VAMPGEN_NAME, VAMPGEN_WITH_MPI != 0};
  return vampires::vampgen::RunVampgen(build, args, std::cout, std::cerr,
                                       isatty(STDERR_FILENO) == 1);
}
