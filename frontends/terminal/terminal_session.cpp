#include "frontends/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/terminal/terminal_io.hpp"
#include "frontends/terminal/terminal_signals.hpp"

namespace vampires {

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A new open file description of the terminal on `fd`, or -1 when there is none to be had (no
// /proc, a terminal without a name): the session then writes to `fd` as it is.
int OpenOwnOutput(int fd) {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int own = open(path, kFlags);
  if (own < 0 && ttyname_r(fd, path, sizeof path) == 0) own = open(path, kFlags);
  if (own < 0) return -1;
  struct stat given {
  }, opened{};
  if (fstat(fd, &given) != 0 || fstat(own, &opened) != 0 || given.st_rdev != opened.st_rdev ||
      !isatty(own)) {
    close(own);
    return -1;
  }
  return own;
}

}  // namespace

termios RawModeOf(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void TerminalSession::SetModes(const termios& modes) const {
  // What was typed before the program took the terminal is dropped, on the way out too. Not
  // TCSAFLUSH: that waits until the terminal has taken all output, which a stalled one never does.
  tcflush(inFd_, TCIFLUSH);
  tcsetattr(inFd_, TCSANOW, &modes);
}

Result<std::unique_ptr<TerminalSession>> TerminalSession::Open(int inFd, int outFd) {
  std::unique_ptr<TerminalSession> session(new TerminalSession(inFd, outFd));
  TerminalSession& s = *session;

  int pipeFds[2];
  if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    return Error{Reason("cannot create a pipe")};
  }
  s.wakeRead_ = pipeFds[0];
  s.wakeWrite_ = pipeFds[1];
  s.undo_.push_back([&s] {
    close(s.wakeRead_);
    close(s.wakeWrite_);
    s.wakeRead_ = s.wakeWrite_ = -1;
  });

  if (const int own = OpenOwnOutput(outFd); own >= 0) {
    s.outFd_ = own;
    s.undo_.push_back([&s, own] {
      close(own);
      s.outFd_ = s.givenOutFd_;
    });
  }

  if (tcgetattr(inFd, &s.original_) != 0) {
    return Error{
        Reason("cannot read the terminal's settings")};  // the destructor pops what was done so far
  }
  s.raw_ = RawModeOf(s.original_);

  const int own = s.outFd_ != s.givenOutFd_ ? s.outFd_ : -1;
  if (Status installed = terminal_signals::Install(s.wakeWrite_, own); !installed)
    return Error{installed.error()};
  s.undo_.push_back([] { terminal_signals::Uninstall(); });

  // Armed before raw mode is taken: a signal from here on finds the original modes to put back.
  terminal_signals::Arm(inFd, s.outFd_, s.original_, s.raw_, s.leaveText_, kEnterText);
  s.undo_.push_back([] { terminal_signals::Disarm(); });

  if (tcsetattr(inFd, TCSANOW, &s.raw_) != 0) {
    return Error{Reason("cannot set the terminal's modes")};
  }
  tcflush(inFd, TCIFLUSH);
  s.undo_.push_back([&s] { s.SetModes(s.original_); });

  // The screen is given back before the modes, as it was taken after them.
  s.undo_.push_back([&s] { WriteWithin(s.outFd_, s.leaveText_, kLeaveWaitMs); });
  if (WriteAll(s.outFd_, kEnterText, s.wakeRead_) == WriteResult::Failed) {
    return Error{Reason("cannot write to the terminal")};
  }
  return session;
}

void TerminalSession::Restore() {
  if (undo_.empty()) return;
  // Held while the terminal is given back, so that no handler finds it half given back (or takes
  // it again after a stop); what arrives meanwhile meets the actions found at the start.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  while (!undo_.empty()) {
    const std::function<void()> step = std::move(undo_.back());
    undo_.pop_back();
    step();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalSession::Retake() {
  if (undo_.empty()) return;
  tcsetattr(inFd_, TCSANOW, &raw_);
  WriteAll(outFd_, kEnterText, wakeRead_);
}

void TerminalSession::SetCursorShapeToRestore(int shape) {
  if (shape < 0 || shape > 6) return;
  cursorShape_ = shape;
  RebuildLeaveText();
}

void TerminalSession::SetSizeToRestore(std::optional<std::pair<int, int>> size) {
  sizeToRestore_ = size;
  RebuildLeaveText();
}

void TerminalSession::RebuildLeaveText() {
  if (undo_.empty()) return;
  std::string leave{esc::kResetAttributes};
  esc::AppendCursorShape(cursorShape_, leave);
  leave += esc::kShowCursor;
  leave += esc::kLeaveAlternateScreen;
  if (sizeToRestore_)
    esc::AppendWindowSizeRequest(sizeToRestore_->first, sizeToRestore_->second, leave);
  leaveText_ = leave;
  terminal_signals::Arm(inFd_, outFd_, original_, raw_, leaveText_, kEnterText);
}

void TerminalSession::DrainWake() {
  char buffer[64];
  while (read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace vampires
