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
  // VAMPIRES_COLOURS, else none for NO_COLOR, else from TERM and COLORTERM.
  ColourMode colours = ColourMode::Ansi16;
  std::optional<Contrast> contrast;         // VAMPIRES_CONTRAST
  std::optional<GraphicsMeans> graphics;    // VAMPIRES_GRAPHICS; unset: ask the terminal
  std::optional<Pace> pace;                 // VAMPIRES_PACE
  bool cursorAddressing = true;             // false for TERM=dumb
};

// The value of an environment variable, or null (getenv, or a table in tests).
using EnvironmentLookup = std::function<const char*(const char*)>;

// Reads TERM, COLORTERM, NO_COLOR, VAMPIRES_COLOURS, VAMPIRES_CONTRAST, VAMPIRES_GRAPHICS and
// VAMPIRES_PACE. A one-line usage
// error naming the allowed values when one of ours is set to anything else. An empty value is
// taken as unset.
Result<TerminalEnvironment> ReadTerminalEnvironment(const EnvironmentLookup& lookup);

// The one-line refusal for a terminal that cannot place the cursor.
std::string NoCursorAddressingMessage(const char* term);

}  // namespace vampires
