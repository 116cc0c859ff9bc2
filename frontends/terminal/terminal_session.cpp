#include "frontends/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/terminal/terminal_io.hpp"
#include "frontends/terminal/terminal_signals.hpp"

namespace vampires {

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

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

std::unique_ptr<TerminalSession> TerminalSession::Open(int inFd, int outFd, std::string& error) {
  std::unique_ptr<TerminalSession> session(new TerminalSession(inFd, outFd));
  TerminalSession& s = *session;

  int pipeFds[2];
  if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = Reason("cannot create a pipe");
    return nullptr;
  }
  s.wakeRead_ = pipeFds[0];
  s.wakeWrite_ = pipeFds[1];
  s.undo_.push_back([&s] {
    close(s.wakeRead_);
    close(s.wakeWrite_);
    s.wakeRead_ = s.wakeWrite_ = -1;
  });

  if (tcgetattr(inFd, &s.original_) != 0) {
    error = Reason("cannot read the terminal's settings");
    return nullptr;  // the destructor pops what was done so far
  }
  s.raw_ = RawModeOf(s.original_);

  if (!terminal_signals::Install(s.wakeWrite_, error)) return nullptr;
  s.undo_.push_back([] { terminal_signals::Uninstall(); });

  if (tcsetattr(inFd, TCSAFLUSH, &s.raw_) != 0) {
    error = Reason("cannot set the terminal's modes");
    return nullptr;
  }
  // Flushing drops what was typed before the program took the terminal, on the way out too.
  s.undo_.push_back([&s] { tcsetattr(s.inFd_, TCSAFLUSH, &s.original_); });

  // The screen is given back before the modes, as it was taken after them.
  s.undo_.push_back([&s] { WriteAll(s.outFd_, kLeaveText); });
  if (!WriteAll(outFd, kEnterText)) {
    error = Reason("cannot write to the terminal");
    return nullptr;
  }

  terminal_signals::Arm(inFd, outFd, s.original_, s.raw_, kLeaveText, kEnterText);
  s.undo_.push_back([] { terminal_signals::Disarm(); });
  return session;
}

void TerminalSession::Restore() {
  while (!undo_.empty()) {
    const std::function<void()> step = std::move(undo_.back());
    undo_.pop_back();
    step();
  }
}

void TerminalSession::Retake() {
  if (undo_.empty()) return;
  tcsetattr(inFd_, TCSANOW, &raw_);
  WriteAll(outFd_, kEnterText);
}

void TerminalSession::DrainWake() {
  char buffer[64];
  while (read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace vampires
