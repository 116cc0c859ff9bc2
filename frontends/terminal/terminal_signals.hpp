#pragma once
#include <termios.h>

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vampires {

// The signal handling of a terminal session. Handlers only set flags, write one byte to the wake
// pipe, or give the terminal back with non-blocking writes and tcsetattr(); nothing is drawn in a
// handler, and no handler waits on the terminal for longer than a moment.
//
//   SIGINT                       Ctrl-Break: BreakRequested() is set, the wake pipe written, and
//                                the session's own output description made non-blocking, so a
//                                frame write held up by a stalled terminal gives way at once
//   SIGWINCH                     the size changed: a flag, the wake pipe
//   SIGTSTP                      the terminal is given back, the process stops; on resume raw
//                                mode and the alternate screen are taken again and a full
//                                repaint is due (flag, wake pipe)
//   SIGCONT                      a full repaint is due (the shell may have drawn meanwhile)
//   every signal whose default   the terminal is given back, then the signal is raised again
//   action ends the process         with its default action: SIGTERM SIGHUP SIGQUIT SIGPIPE
//   (but SIGKILL)                   SIGUSR1 SIGUSR2 SIGALRM SIGVTALRM SIGPROF SIGXCPU SIGXFSZ
//                                   SIGIO SIGPWR SIGSTKFLT, the real-time signals, and the
//                                   faults SIGSEGV SIGBUS SIGFPE SIGILL SIGABRT SIGTRAP SIGSYS
//
// The handlers run on a signal stack of their own, so a stack overflow still gives the terminal
// back. Signals the process was started with ignored (SIGHUP under nohup, SIGPIPE, ...) stay
// ignored, and a signal another part of the process handles (SIGPROF of a profiler, ...) stays
// with its handler; only the faults, SIGTERM, SIGHUP and SIGQUIT are taken whatever handles them.
namespace terminal_signals {

// Installs the handlers; `wakeFd` is the write end of a non-blocking pipe, `ownOutFd` the session's
// own open file description of the terminal (or -1 when it writes to a shared one, which is never
// made non-blocking behind the shell's back). One session at a time.
Status Install(int wakeFd, int ownOutFd);
// Puts back the actions and the signal stack found at Install().
void Uninstall();

// What a handler needs to give the terminal back, and to take it again after a stop. `leave` and
// `enter` are copied (each at most 255 bytes). Armed before the terminal is put in raw mode, so a
// signal in between finds the original modes to put back; arming again replaces the texts.
void Arm(int inFd, int outFd, const termios& original, const termios& raw, std::string_view leave,
         std::string_view enter);
// The terminal has been given back by the session itself: handlers leave it alone.
void Disarm();

// True once since the last call when the terminal's size changed / the process was resumed.
bool TakeResized();
bool TakeResumed();

}  // namespace terminal_signals

}  // namespace vampires
