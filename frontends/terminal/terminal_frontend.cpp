#include "terminal_frontend.hpp"

#include <unistd.h>

namespace vampires {

std::unique_ptr<Frontend> MakeTerminalFrontend(int inFd, int outFd, std::string& error) {
  if (!isatty(inFd) || !isatty(outFd)) {
    error = "standard input and output must be a terminal (or run with --keys SCRIPT)";
    return nullptr;
  }
  error = "the terminal front-end is not built yet";
  return nullptr;
}

}  // namespace vampires
