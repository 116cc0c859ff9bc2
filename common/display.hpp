#pragma once
#include "common/framebuffer.hpp"
#include "common/text_screen.hpp"

namespace vampires {

// Everything a front-end shows: the text screen, or the framebuffer while graphics mode is on.
struct Display {
  TextScreen text;
  Framebuffer graphics;
  bool graphicsMode = false;
};

}  // namespace vampires
