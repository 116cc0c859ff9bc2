#pragma once
#include <optional>

#include "common/display.hpp"
#include "common/key.hpp"

namespace vampires {

// The one narrow interface between the console and the outside world.
class Frontend {
 public:
  virtual ~Frontend() = default;

  // A keyboard poll that found the console's own queue empty. Returns a key if one has arrived.
  // Called once per step of the long-running screens (millions of times), so it must stay cheap:
  // no system call per call. It may present the display when a frame is due.
  virtual std::optional<Key> Poll(const Display& display) = 0;

  // The program waits for a key: present the display, then block until a key arrives.
  virtual Key Read(const Display& display) = 0;

  // The program ends: show the final display.
  virtual void Finish(const Display& display) = 0;
};

}  // namespace vampires
