#pragma once
#include <memory>
#include <string>

#include "frontend.hpp"

namespace vampires {

// The front-end for a real terminal on (inFd, outFd). Returns nothing, with a one-line reason in
// `error`, when either descriptor is not a terminal or the terminal cannot be set up.
std::unique_ptr<Frontend> MakeTerminalFrontend(int inFd, int outFd, std::string& error);

}  // namespace vampires
