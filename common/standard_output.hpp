#pragma once
#include <ostream>
#include <string_view>

namespace vampires {

// Flushes what a command printed (--help, --version, an answer) and returns the exit status:
// kStatusOk, or kStatusOutputFailed with "PROGRAM: cannot write standard output: REASON" on `err`
// when a full disk or a closed pipe kept it from arriving. The reason is errno as the failing write
// left it: clear errno before writing the text.
int FlushStandardOutput(std::ostream& out, std::ostream& err, std::string_view program);

}  // namespace vampires
