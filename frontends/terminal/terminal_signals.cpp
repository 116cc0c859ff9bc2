#include "frontends/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/program_end.hpp"
#include "frontends/terminal/terminal_io.hpp"

namespace vampires::terminal_signals {

namespace {

// How long a handler lets a stalled terminal take the text that gives it back before it drops
// the output the terminal has not taken (see WriteWithin).
constexpr int kHandlerWaitMs = 100;

struct Restore {
  int inFd = -1;
  int outFd = -1;
  termios original{};
  termios raw{};
  char leave[256]{};
  std::size_t leaveLength = 0;
  char enter[256]{};
  std::size_t enterLength = 0;
};

// Written only while no handler is installed or the session is disarmed.
Restore g_restore;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_installed = 0;
int g_wakeFd = -1;
int g_ownOutFd = -1;
std::atomic<bool> g_resized{false};
std::atomic<bool> g_resumed{false};

constexpr std::array<int, 4> kFlagSignals = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
// Faults are taken even when found ignored: ignoring them is no choice a parent can make.
constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};
// The other signals whose default action ends the process (SIGKILL cannot be caught); the
// real-time signals, whose numbers are known only at run time, come on top.
constexpr std::array<int, 14> kOtherEndingSignals = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE,  SIGUSR1,
                                                     SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,
                                                     SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};

std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_taken{};

// A stack for the handlers, so that they can run when the program's own stack is used up.
alignas(16) char g_signalStack[64 * 1024];
stack_t g_previousStack{};
bool g_stackTaken = false;

void Wake() {
  if (g_wakeFd < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(g_wakeFd, &byte, 1);  // full pipe: already awake
}

void GiveBack() {
  if (!g_armed) return;
  WriteWithin(g_restore.outFd, std::string_view(g_restore.leave, g_restore.leaveLength),
              kHandlerWaitMs);
  tcsetattr(g_restore.inFd, TCSANOW, &g_restore.original);
}

void TakeAgain() {
  tcsetattr(g_restore.inFd, TCSANOW, &g_restore.raw);
  WriteWithin(g_restore.outFd, std::string_view(g_restore.enter, g_restore.enterLength),
              kHandlerWaitMs);
}

void OnFlagSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGINT) {
    BreakRequested().store(true, std::memory_order_relaxed);
    // A write waiting on the terminal, or about to, now returns; the program is ending.
    if (g_ownOutFd >= 0) {
      const int flags = fcntl(g_ownOutFd, F_GETFL);
      if (flags >= 0) fcntl(g_ownOutFd, F_SETFL, flags | O_NONBLOCK);
    }
  } else if (signal == SIGWINCH) {
    g_resized.store(true, std::memory_order_relaxed);
  } else if (signal == SIGCONT) {
    g_resumed.store(true, std::memory_order_relaxed);
  } else if (signal == SIGTSTP) {
    const bool armed = g_armed;
    if (armed) GiveBack();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    if (armed && g_armed) TakeAgain();
    g_resumed.store(true, std::memory_order_relaxed);
  }
  Wake();
  errno = savedErrno;
}

void OnEndSignal(int signal) {
  const int savedErrno = errno;
  GiveBack();
  g_armed = 0;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // delivered with its default action once this handler returns
  errno = savedErrno;
}

bool IsFault(int signal) {
  return std::find(kFaultSignals.begin(), kFaultSignals.end(), signal) != kFaultSignals.end();
}

// Taken even from another handler: the faults, and the requests to end that a terminal session
// has always answered by giving the terminal back.
bool AlwaysTaken(int signal) {
  return IsFault(signal) || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
}

// The flag signals first, then every ending signal; returns how many.
int HandledSignals(std::array<int, NSIG>& signals) {
  int count = 0;
  for (int s : kFlagSignals) signals[count++] = s;
  for (int s : kFaultSignals) signals[count++] = s;
  for (int s : kOtherEndingSignals) signals[count++] = s;
  for (int s = SIGRTMIN; s <= SIGRTMAX && count < NSIG; ++s) signals[count++] = s;
  return count;
}

void TakeSignalStack() {
  stack_t ours{};
  ours.ss_sp = g_signalStack;
  ours.ss_size = sizeof g_signalStack;
  ours.ss_flags = 0;
  g_stackTaken = sigaltstack(&ours, &g_previousStack) == 0;
}

}  // namespace

Status Install(int wakeFd, int ownOutFd) {
  if (g_installed) return Error{"the terminal is already in use by this program"};
  g_wakeFd = wakeFd;
  g_ownOutFd = ownOutFd;
  g_resized.store(false);
  g_resumed.store(false);
  TakeSignalStack();

  std::array<int, NSIG> signals{};
  const int count = HandledSignals(signals);
  // No handler gives the terminal back while another one is at it.
  sigset_t handled;
  sigemptyset(&handled);
  for (int i = 0; i < count; ++i) sigaddset(&handled, signals[i]);
  g_taken.fill(false);
  for (int i = 0; i < count; ++i) {
    const int signal = signals[i];
    if (sigaction(signal, nullptr, &g_previous[signal]) != 0) continue;
    const bool flag = i < static_cast<int>(kFlagSignals.size());
    const auto previous = g_previous[signal].sa_handler;
    if (previous == SIG_IGN && !IsFault(signal)) continue;
    // A signal someone else handles (a profiler's SIGPROF, a library's SIGUSR1) does not end the
    // process: it stays theirs.
    if (previous != SIG_DFL && !flag && !AlwaysTaken(signal)) continue;
    struct sigaction action {};
    action.sa_handler = flag ? OnFlagSignal : OnEndSignal;
    action.sa_mask = handled;
    // Flag signals restart interrupted calls (a frame write restarted after a Ctrl-Break finds
    // its descriptor non-blocking and returns).
    action.sa_flags = SA_ONSTACK | (flag ? SA_RESTART : 0);
    if (sigaction(signal, &action, nullptr) == 0) g_taken[signal] = true;
  }
  g_installed = 1;
  return Ok();
}

void Uninstall() {
  if (!g_installed) return;
  for (int signal = 1; signal < NSIG; ++signal)
    if (g_taken[signal]) sigaction(signal, &g_previous[signal], nullptr);
  g_taken.fill(false);
  if (g_stackTaken) {
    // A stack that was disabled is put back as such.
    if (g_previousStack.ss_flags & SS_DISABLE) {
      stack_t none{};
      none.ss_flags = SS_DISABLE;
      sigaltstack(&none, nullptr);
    } else {
      sigaltstack(&g_previousStack, nullptr);
    }
    g_stackTaken = false;
  }
  g_installed = 0;
  g_wakeFd = -1;
  g_ownOutFd = -1;
}

void Arm(int inFd, int outFd, const termios& original, const termios& raw, std::string_view leave,
         std::string_view enter) {
  g_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_restore.inFd = inFd;
  g_restore.outFd = outFd;
  g_restore.original = original;
  g_restore.raw = raw;
  g_restore.leaveLength = std::min(leave.size(), sizeof g_restore.leave);
  std::memcpy(g_restore.leave, leave.data(), g_restore.leaveLength);
  g_restore.enterLength = std::min(enter.size(), sizeof g_restore.enter);
  std::memcpy(g_restore.enter, enter.data(), g_restore.enterLength);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
}

void Disarm() { g_armed = 0; }

bool TakeResized() { return g_resized.exchange(false, std::memory_order_relaxed); }
bool TakeResumed() { return g_resumed.exchange(false, std::memory_order_relaxed); }

}  // namespace vampires::terminal_signals
