#pragma once
#include <iosfwd>
#include <span>
#include <string>

#include "common/exit_status.hpp"

namespace vampires::vampgen {

// The whole command line of vampgen, without the program name. `errIsTerminal` turns on the
// progress line of long runs.
int RunVampgen(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               bool errIsTerminal);

}  // namespace vampires::vampgen
