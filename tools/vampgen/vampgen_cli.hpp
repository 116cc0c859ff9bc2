#pragma once
#include <iosfwd>
#include <span>
#include <string>

namespace vampires::vampgen {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done (a file could not be written)
inline constexpr int kExitUsage = 2;

// The whole command line of vampgen, without the program name. `errIsTerminal` turns on the
// progress line of long runs.
int RunVampgen(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace vampires::vampgen
