#pragma once
#include <termios.h>

#include <string>
#include <string_view>

namespace vampires {

// The signal handling of a terminal session. Handlers only set flags, write one byte to the wake
// pipe, or give the terminal back with write() and tcsetattr(); nothing is drawn in a handler.
//
//   SIGINT                       Ctrl-Break: BreakRequested() is set, the wake pipe written
//   SIGWINCH                     the size changed: a flag, the wake pipe
//   SIGTSTP                      the terminal is given back, the process stops; on resume raw
//                                mode and the alternate screen are taken again and a full
//                                repaint is due (flag, wake pipe)
//   SIGCONT                      a full repaint is due (the shell may have drawn meanwhile)
//   SIGTERM SIGHUP SIGQUIT and   the terminal is given back, then the signal is raised again
//   SIGSEGV SIGBUS SIGFPE           with its default action
//   SIGABRT SIGILL
//
// Signals the process was started with ignored (SIGINT, SIGHUP, ... under nohup) stay ignored.
namespace terminal_signals {

// Installs the handlers; `wakeFd` is the write end of a non-blocking pipe. One session at a time.
bool Install(int wakeFd, std::string& error);
// Puts back the actions found at Install().
void Uninstall();

// What a handler needs to give the terminal back, and to take it again after a stop. `leave` and
// `enter` are copied (each at most 255 bytes).
void Arm(int inFd, int outFd, const termios& original, const termios& raw, std::string_view leave,
         std::string_view enter);
// The terminal has been given back by the session itself: handlers leave it alone.
void Disarm();

// True once since the last call when the terminal's size changed / the process was resumed.
bool TakeResized();
bool TakeResumed();

}  // namespace terminal_signals

}  // namespace vampires
