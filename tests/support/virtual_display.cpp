#include "tests/support/virtual_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/shell_command.hpp"

namespace vampires::testing {
namespace {

uint32_t BigEndian32(const std::string& data, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(data[at + i]);
  return v;
}

// The display number the server writes to its -displayfd once it is ready, or empty.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd in{fd, POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&in, 1, 30000) > 0) {
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  if (number.find('\n') == std::string::npos) return "";
  number.resize(number.find('\n'));
  return number;
}

}  // namespace

std::optional<Screenshot> ReadXwd(const std::string& data) {
  if (data.size() < 100) return std::nullopt;
  const uint32_t headerSize = BigEndian32(data, 0);
  const uint32_t width = BigEndian32(data, 16);
  const uint32_t height = BigEndian32(data, 20);
  const uint32_t byteOrder = BigEndian32(data, 28);
  const uint32_t bitsPerPixel = BigEndian32(data, 44);
  const uint32_t bytesPerLine = BigEndian32(data, 48);
  const uint32_t colours = BigEndian32(data, 76);
  const std::size_t start = headerSize + std::size_t{colours} * 12;
  // Once a client has used GLX, xwd gives pixels of 24 bits, packed, in lines of the same length.
  const std::size_t pixelBytes = bitsPerPixel / 8;
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || bytesPerLine < pixelBytes * width ||
      data.size() < start + std::size_t{bytesPerLine} * height)
    return std::nullopt;
  Screenshot shot{static_cast<int>(width), static_cast<int>(height), {}};
  shot.rgb.resize(std::size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + std::size_t{y} * bytesPerLine + pixelBytes * x;
      uint32_t v = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        const uint32_t byte =
            static_cast<unsigned char>(data[at + (byteOrder == 0 ? pixelBytes - 1 - i : i)]);
        v = v << 8 | byte;
      }
      shot.rgb[std::size_t{y} * width + x] = v & 0xFFFFFF;
    }
  return shot;
}

std::optional<std::string> VirtualDisplay::MissingTool() {
  for (const char* tool : {"Xvfb", "xwd", "xdotool"})
    if (!OnPath(tool)) return tool;
  return std::nullopt;
}

Result<VirtualDisplay> VirtualDisplay::Start(const std::string& geometry, int attempts) {
  // The server picks a free display and says which on descriptor 3 once it takes clients.
  // By default an X server resets when its last client leaves, and drops any client that
  // connects during the reset: the check below is such a last client, and a terminal started
  // right after it then cannot open the display. -noreset keeps the server as it is.
  int displayPipe[2];
  if (pipe(displayPipe) != 0) return Error{"cannot make a pipe for Xvfb"};
  VirtualDisplay display;
  display.server_ = std::make_unique<ChildProcess>();
  ChildLaunch launch;
  launch.command = {"Xvfb",     "-displayfd", "3", "-nolisten", "tcp",
                    "-noreset", "-screen",    "0", geometry};
  launch.fd3 = displayPipe[1];
  const Status started = display.server_->Start(launch);
  close(displayPipe[1]);
  const std::string number = started ? ReadDisplayNumber(displayPipe[0]) : "";
  close(displayPipe[0]);
  if (!started) return Error{"Xvfb: " + started.error()};
  if (number.empty()) return Error{"Xvfb did not start"};
  display.name_ = ":" + number;
  // Now and then, on a busy machine, a server that said so takes no client: then another one.
  int status = -1;
  Shell(display.Environment() + " xdotool getdisplaygeometry >/dev/null 2>&1", &status);
  if (status != 0) {
    if (attempts <= 1) return Error{"Xvfb took no client"};
    return Start(geometry, attempts - 1);
  }
  return display;
}

std::optional<Screenshot> VirtualDisplay::Shot() const {
  return ReadXwd(Shell(Environment() + " xwd -root -silent 2>/dev/null"));
}

void VirtualDisplay::Run(const std::string& command) const {
  [[maybe_unused]] const int status = std::system((Environment() + " " + command).c_str());
}

void VirtualDisplay::MoveMouse(int x, int y) const {
  Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void VirtualDisplay::Type(const std::string& text) const { Run("xdotool type " + Quote(text)); }

void VirtualDisplay::Key(const std::string& keysym) const { Run("xdotool key " + Quote(keysym)); }

}  // namespace vampires::testing
