#pragma once
#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vampires {

// A terminal taken over for a full-screen program: raw input, the alternate screen, the cursor
// hidden until the first frame, the signal handlers and the wake pipe. Set up as an undo stack:
// each step pushes its own inverse; Restore() (and the destructor) pops them all, so the terminal
// is left as it was found. Restoring twice is harmless.
class TerminalSession {
 public:
  // Null, with a one-line reason in `error`, when the terminal cannot be set up.
  static std::unique_ptr<TerminalSession> Open(int inFd, int outFd, std::string& error);
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Restore();
  // Takes raw mode and the alternate screen again (after a stop the shell may have reset them).
  void Retake();

  int inFd() const { return inFd_; }
  int outFd() const { return outFd_; }
  // Readable when a signal wants the front-end's attention; Drain() empties it.
  int wakeFd() const { return wakeRead_; }
  void DrainWake();

  // What the session writes to take the terminal and to give it back.
  static constexpr const char* kEnterText = "\x1b[?1049h\x1b[?25l";
  static constexpr const char* kLeaveText = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

 private:
  TerminalSession(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  int inFd_, outFd_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  termios original_{}, raw_{};
  std::vector<std::function<void()>> undo_;
};

// The terminal modes a session runs in: no echo, no line editing, Ctrl-S/Ctrl-Q/Ctrl-V delivered
// as keys, CR not turned into LF; signals from Ctrl-C, Ctrl-\ and Ctrl-Z kept.
termios RawModeOf(const termios& original);

}  // namespace vampires
