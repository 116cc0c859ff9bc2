#pragma once
// An X server of its own for a test (Xvfb on a free display), with screenshots of it and keys
// typed into it: for tests of a program in a real terminal window such as xterm.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "tests/support/child_process.hpp"

namespace vampires::testing {

// A screenshot of the root window, from xwd's file format (TrueColor, 24 or 32 bits a pixel).
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The picture of an xwd file, or nothing when it is not one of 24 or 32 bits a pixel.
std::optional<Screenshot> ReadXwd(const std::string& data);

class VirtualDisplay {
 public:
  // The tools the display and its helpers need (Debian packages xvfb, x11-apps, xdotool), or
  // the first that is missing.
  static std::optional<std::string> MissingTool();

  // Starts Xvfb with one screen of `geometry` ("1600x1200x24") and waits until it answers a
  // client, in up to `attempts` servers; the error says why it did not.
  static Result<VirtualDisplay> Start(const std::string& geometry = "1600x1200x24",
                                      int attempts = 3);

  VirtualDisplay(VirtualDisplay&&) = default;
  VirtualDisplay& operator=(VirtualDisplay&&) = default;
  ~VirtualDisplay() = default;  // the server ends with its ChildProcess

  const std::string& name() const { return name_; }  // ":N"
  std::string Environment() const { return "DISPLAY=" + name_; }

  std::optional<Screenshot> Shot() const;
  // Without a window manager, keys go to the window under the pointer: MoveMouse first.
  void MoveMouse(int x, int y) const;
  void Type(const std::string& text) const;
  void Key(const std::string& keysym) const;  // "Return"

 private:
  VirtualDisplay() = default;
  void Run(const std::string& command) const;

  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace vampires::testing
