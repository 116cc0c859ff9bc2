#include "common/run_on_frontend.hpp"

#include <memory>

#include "common/console.hpp"
#include "common/program_end.hpp"

namespace vampires {

RunOutcome RunOnFrontend(Frontend& frontend, const ProgramBody& body) {
  BreakRequested().store(false);
  auto console = std::make_unique<Console>(frontend);
  RunOutcome outcome;
  try {
    body(*console);
  } catch (const ProgramEnd& end) {
    outcome.status = end.status;
    outcome.message = end.message;
  }
  frontend.Finish(console->display());
  return outcome;
}

}  // namespace vampires
