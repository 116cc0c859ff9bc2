#include "common/standard_output.hpp"

#include <cerrno>
#include <cstring>

#include "common/exit_status.hpp"

namespace vampires {

int FlushStandardOutput(std::ostream& out, std::ostream& err, std::string_view program) {
  if (out.flush()) return kStatusOk;
  err << program << ": cannot write standard output: " << std::strerror(errno != 0 ? errno : EIO)
      << '\n';
  return kStatusOutputFailed;
}

}  // namespace vampires
