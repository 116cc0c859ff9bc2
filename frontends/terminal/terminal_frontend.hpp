#pragma once
#include <memory>
#include <optional>
#include <string>

#include "common/frontend.hpp"
#include "common/result.hpp"
#include "frontends/terminal/graphics_output.hpp"
#include "frontends/terminal/screen_renderer.hpp"

namespace vampires {

struct TerminalOptions {
  // Colours; unset: from TERM and COLORTERM (DetectColourMode).
  std::optional<ColourMode> colours{};
  // How long start-up waits for the terminal's answers to the graphics query.
  int graphicsReplyWaitMs = 200;
  // The means for graphics; unset: the terminal's answers decide.
  std::optional<GraphicsMeans> graphics{};
  // The program's pace in keyboard polls a second; 0: as fast as the machine goes.
  double pollsPerSecond = 0;
  // How long start-up waits for a window smaller than 80 x 25 to take the size it asked for.
  int resizeWaitMs = 300;
  // Standard: the PC's colours; High: every weak pair given a strong contrast.
  Contrast contrast = Contrast::Standard;
};

// The front-end for a real terminal on (inFd, outFd). A one-line reason when either descriptor is
// not a terminal or the terminal cannot be set up.
Result<std::unique_ptr<Frontend>> MakeTerminalFrontend(int inFd, int outFd,
                                                       const TerminalOptions& options = {});

}  // namespace vampires
