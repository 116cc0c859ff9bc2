#pragma once
#include <functional>

namespace vampires {

class Console;

// A program's whole run on a ready console.
using ProgramBody = std::function<void(Console&)>;

}  // namespace vampires
