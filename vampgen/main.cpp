#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "vampgen/cli/vampgen_cli.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vampires::vampgen::RunVampgen(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
