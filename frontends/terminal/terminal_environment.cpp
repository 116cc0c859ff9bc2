#include "frontends/terminal/terminal_environment.hpp"

#include <string_view>

namespace vampires {

namespace {

std::string BadValue(const char* name, const char* value, std::string_view allowed) {
  return std::string(name) + " must be " + std::string(allowed) + ", not '" + value + "'";
}

// Terminals known to print text as it comes, without placing the cursor: what Emacs' shell
// buffers and plain consoles announce.
bool PrintsOnly(const char* term) {
  const std::string_view name = term == nullptr ? "" : term;
  return name == "dumb";
}

}  // namespace

Result<TerminalEnvironment> ReadTerminalEnvironment(const EnvironmentLookup& rawLookup) {
  // A variable set to nothing is as good as unset, as the shell's VAR= prefix is used to clear one.
  const auto lookup = [&](const char* name) -> const char* {
    const char* value = rawLookup(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
  };
  TerminalEnvironment environment;
  environment.colours = NoColourAsked(lookup("NO_COLOR"))
                            ? ColourMode::None
                            : DetectColourMode(lookup("TERM"), lookup("COLORTERM"));
  // Our own variable is the user's word for this program: it wins over NO_COLOR, for every one.
  if (const char* colours = lookup("VAMPIRES_COLOURS")) {
    const std::optional<ColourMode> mode = ParseColourMode(colours);
    if (!mode) {
      return Error{BadValue("VAMPIRES_COLOURS", colours, kColourModeValues)};
    }
    environment.colours = *mode;
  }
  if (const char* contrast = lookup("VAMPIRES_CONTRAST")) {
    environment.contrast = ParseContrast(contrast);
    if (!environment.contrast) {
      return Error{BadValue("VAMPIRES_CONTRAST", contrast, kContrastValues)};
    }
  }
  if (const char* graphics = lookup("VAMPIRES_GRAPHICS")) {
    environment.graphics = ParseGraphicsMeans(graphics);
    if (!environment.graphics) {
      return Error{BadValue("VAMPIRES_GRAPHICS", graphics, kGraphicsMeansValues)};
    }
  }
  if (const char* pace = lookup("VAMPIRES_PACE")) {
    environment.pace = ParsePace(pace);
    if (!environment.pace) {
      return Error{BadValue("VAMPIRES_PACE", pace, kPaceValues)};
    }
  }
  environment.cursorAddressing = !PrintsOnly(lookup("TERM"));
  return environment;
}

std::string NoCursorAddressingMessage(const char* term) {
  return std::string("this terminal (TERM=") + (term == nullptr ? "" : term) +
         ") cannot place the cursor; run it in a terminal such as xterm or tmux, or with --keys";
}

}  // namespace vampires
