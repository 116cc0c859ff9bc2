#pragma once
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "frontends/pace/pace.hpp"
#include "frontends/terminal/colour_mode.hpp"
#include "frontends/terminal/graphics_output.hpp"

namespace vampires {

// What the environment asks of the terminal front-end.
struct TerminalEnvironment {
  ColourMode colours = ColourMode::Ansi16;  // VAMPIRES_COLOURS, else from TERM and COLORTERM
  std::optional<GraphicsMeans> graphics;    // VAMPIRES_GRAPHICS; unset: ask the terminal
  std::optional<Pace> pace;                 // VAMPIRES_PACE
  bool cursorAddressing = true;             // false for TERM=dumb
};

// The value of an environment variable, or null (getenv, or a table in tests).
using EnvironmentLookup = std::function<const char*(const char*)>;

// Reads TERM, COLORTERM, VAMPIRES_COLOURS, VAMPIRES_GRAPHICS and VAMPIRES_PACE. A one-line usage
// error naming the allowed values when one of ours is set to anything else. An empty value is
// taken as unset.
Result<TerminalEnvironment> ReadTerminalEnvironment(const EnvironmentLookup& lookup);

// The one-line refusal for a terminal that cannot place the cursor.
std::string NoCursorAddressingMessage(const char* term);

}  // namespace vampires
