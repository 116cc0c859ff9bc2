#pragma once
#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {

// A terminal taken over for a full-screen program: raw input, the alternate screen, the cursor
// hidden until the first frame, the signal handlers and the wake pipe. Set up as an undo stack:
// each step pushes its own inverse; Restore() (and the destructor) pops them all, so the terminal
// is left as it was found. Restoring twice is harmless.
//
// Output goes through an open file description of the terminal of the session's own: a terminal
// that stops taking output (a stalled link, a frozen window) holds up neither a signal handler
// nor the way out (they write without blocking), and a frame waiting for it gives way to Ctrl-C,
// which makes that description non-blocking; the shell's own description is never touched.
class TerminalSession {
 public:
  // A one-line reason when the terminal cannot be set up.
  static Result<std::unique_ptr<TerminalSession>> Open(int inFd, int outFd);
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Restore();
  // Takes raw mode and the alternate screen again (after a stop the shell may have reset them).
  void Retake();
  // The cursor shape (DECSCUSR 0..6) the terminal had before: given back instead of the default.
  void SetCursorShapeToRestore(int shape);
  // The window size (columns, rows) to ask the terminal for on the way out, after the program
  // had it resized; nothing: leave the size as it is.
  void SetSizeToRestore(std::optional<std::pair<int, int>> size);

  int inFd() const { return inFd_; }
  // The descriptor to write to: the session's own where it could open one.
  int outFd() const { return outFd_; }
  // Readable when a signal wants the front-end's attention; Drain() empties it.
  int wakeFd() const { return wakeRead_; }
  void DrainWake();

  // What the session writes to take the terminal and to give it back (with the default cursor
  // shape; the shape the terminal reported replaces it, see SetCursorShapeToRestore).
  static constexpr std::string_view kEnterText =
      esc::kJoined<esc::kEnterAlternateScreen, esc::kHideCursor>;
  static constexpr std::string_view kLeaveText =
      esc::kJoined<esc::kResetAttributes, esc::kDefaultCursorShape, esc::kShowCursor,
                   esc::kLeaveAlternateScreen>;
  // How long the way out lets a stalled terminal take the leave text (see WriteWithin).
  static constexpr int kLeaveWaitMs = 100;

 private:
  TerminalSession(int inFd, int outFd) : inFd_(inFd), givenOutFd_(outFd), outFd_(outFd) {}
  void SetModes(const termios& modes) const;
  // The leave text from the cursor shape and the size to give back; handed to the handlers.
  void RebuildLeaveText();

  int inFd_, givenOutFd_, outFd_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  termios original_{}, raw_{};
  std::string leaveText_{kLeaveText};
  int cursorShape_ = 0;  // DECSCUSR 0: the terminal's default
  std::optional<std::pair<int, int>> sizeToRestore_;
  std::vector<std::function<void()>> undo_;
};

// The terminal modes a session runs in: no echo, no line editing, Ctrl-S/Ctrl-Q/Ctrl-V delivered
// as keys, CR not turned into LF; signals from Ctrl-C, Ctrl-\ and Ctrl-Z kept.
termios RawModeOf(const termios& original);

}  // namespace vampires
