// The functions the page calls: run a program by name, read back what the canvas shows, and hand
// over the glyphs it draws from a system font.
#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "apps/program_registry.hpp"
#include "common/exit_status.hpp"
#include "common/run_on_frontend.hpp"
#include "frontends/pace/pace.hpp"
#include "frontends/web/web_frontend.hpp"

namespace vampires {
namespace {

// One page runs one program at a time; what it shows outlives each run.
struct WebSession {
  Cp437Font font;
  CanvasRenderer renderer{font};
  WebFrontend frontend{renderer};
  std::string message;
  double defaultPollsPerSecond = 0;  // the running program's own pace
};

std::optional<double> PollsPerSecondAt(std::string_view paceText, double defaultPolls) {
  const std::optional<Pace> pace = paceText.empty() ? Pace{} : ParsePace(paceText);
  if (!pace) return std::nullopt;
  return pace->PollsPerSecond(defaultPolls);
}

WebSession& Session() {
  static WebSession session;
  return session;
}

}  // namespace
}  // namespace vampires

using vampires::PollsPerSecondAt;
using vampires::Session;

extern "C" {

// Runs the named program to its end at `pace` ("" for its default, "full", or a factor such as
// "2" or "0.5"); returns its exit status. The page calls it asynchronously.
EMSCRIPTEN_KEEPALIVE int vampires_web_run(const char* name, const char* pace) {
  auto& session = Session();
  session.message.clear();
  const std::string_view paceText = pace;
  const vampires::RegisteredProgram* program = vampires::FindProgram(name);
  if (program == nullptr) {
    session.message = std::string("no program named '") + name + "'";
    return vampires::kStatusUsage;
  }
  const std::optional<double> polls = PollsPerSecondAt(paceText, program->info.pollsPerSecond);
  if (!polls) {
    session.message = "pace must be " + std::string(vampires::kPaceValues) + ", not '" +
                      std::string(paceText) + "'";
    return vampires::kStatusUsage;
  }
  session.defaultPollsPerSecond = program->info.pollsPerSecond;
  session.frontend.Reset(*polls);
  try {
    const vampires::RunOutcome outcome = vampires::RunOnFrontend(session.frontend, program->run);
    session.message = outcome.message;
    return outcome.status;
  } catch (const std::exception& e) {
    session.message = std::string("internal error: ") + e.what();
    return vampires::kStatusInternalError;
  }
}

// Changes the pace of the running program to `pace` (as vampires_web_run takes it); 0 for a pace
// that is not one, which leaves the pace as it was.
EMSCRIPTEN_KEEPALIVE int vampires_web_set_pace(const char* pace) {
  auto& session = Session();
  const std::optional<double> polls = PollsPerSecondAt(pace, session.defaultPollsPerSecond);
  if (!polls) return 0;
  session.frontend.SetPace(*polls);
  return 1;
}

// The run-time error message of the last run, or an empty text.
EMSCRIPTEN_KEEPALIVE const char* vampires_web_message() { return Session().message.c_str(); }

// The cell the canvas shows at (column, row), 1-based: character | attribute << 8.
EMSCRIPTEN_KEEPALIVE int vampires_web_cell(int column, int row) {
  const vampires::Cell cell = Session().frontend.shownText().At(column, row);
  return static_cast<uint8_t>(cell.ch) | cell.attr << 8;
}

// The cursor the canvas shows: column | row << 8 | visible << 16.
EMSCRIPTEN_KEEPALIVE int vampires_web_cursor() {
  const vampires::TextScreen& text = Session().frontend.shownText();
  return text.cursorColumn | text.cursorRow << 8 | (text.CursorVisible() ? 1 : 0) << 16;
}

EMSCRIPTEN_KEEPALIVE int vampires_web_graphics_shown() {
  return Session().frontend.shownGraphics() ? 1 : 0;
}

// True for the bytes the page should draw from a system font.
EMSCRIPTEN_KEEPALIVE int vampires_web_glyph_wanted(int byte) {
  return vampires::Cp437Font::Drawn(static_cast<uint8_t>(byte)) ? 0 : 1;
}

// Sets the glyph of `byte`: rows 0-3 in `top` and rows 4-7 in `bottom`, row 0 in the high byte.
EMSCRIPTEN_KEEPALIVE void vampires_web_set_glyph(int byte, unsigned top, unsigned bottom) {
  vampires::Glyph glyph{};
  for (int y = 0; y < 4; ++y) {
    glyph[y] = static_cast<uint8_t>(top >> (24 - 8 * y));
    glyph[y + 4] = static_cast<uint8_t>(bottom >> (24 - 8 * y));
  }
  Session().font.Set(static_cast<uint8_t>(byte), glyph);
  Session().renderer.Invalidate();
}

}  // extern "C"
