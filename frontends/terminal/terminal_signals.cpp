#include "frontends/terminal/terminal_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/program_end.hpp"

namespace vampires::terminal_signals {

namespace {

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
std::atomic<bool>* g_break = nullptr;
std::atomic<bool> g_resized{false};
std::atomic<bool> g_resumed{false};

constexpr std::array<int, 4> kFlagSignals = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array<int, 8> kEndSignals = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,
                                            SIGBUS,  SIGFPE,  SIGABRT, SIGILL};
constexpr int kSignalCount = kFlagSignals.size() + kEndSignals.size();
std::array<int, kSignalCount> g_signals{};
std::array<struct sigaction, kSignalCount> g_previous{};
std::array<bool, kSignalCount> g_taken{};

void Wake() {
  if (g_wakeFd < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(g_wakeFd, &byte, 1);  // full pipe: already awake
}

void WriteRaw(const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(g_restore.outFd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

void GiveBack() {
  if (!g_armed) return;
  WriteRaw(g_restore.leave, g_restore.leaveLength);
  tcsetattr(g_restore.inFd, TCSANOW, &g_restore.original);
}

void TakeAgain() {
  tcsetattr(g_restore.inFd, TCSANOW, &g_restore.raw);
  WriteRaw(g_restore.enter, g_restore.enterLength);
}

void OnFlagSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGINT) {
    if (g_break) g_break->store(true, std::memory_order_relaxed);
  } else if (signal == SIGWINCH) {
    g_resized.store(true, std::memory_order_relaxed);
  } else if (signal == SIGCONT) {
    g_resumed.store(true, std::memory_order_relaxed);
  } else if (signal == SIGTSTP) {
    const bool armed = g_armed;
    if (armed) GiveBack();
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours{};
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
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // delivered with its default action once this handler returns
  errno = savedErrno;
}

bool IsJobControlSignal(int signal) {
  return signal == SIGINT || signal == SIGQUIT || signal == SIGHUP || signal == SIGTSTP ||
         signal == SIGTERM;
}

}  // namespace

bool Install(int wakeFd, std::string& error) {
  if (g_installed) {
    error = "the terminal is already in use by this program";
    return false;
  }
  g_wakeFd = wakeFd;
  g_break = &BreakRequested();
  g_resized.store(false);
  g_resumed.store(false);
  std::copy(kFlagSignals.begin(), kFlagSignals.end(), g_signals.begin());
  std::copy(kEndSignals.begin(), kEndSignals.end(), g_signals.begin() + kFlagSignals.size());
  for (int i = 0; i < kSignalCount; ++i) {
    const int signal = g_signals[i];
    g_taken[i] = false;
    if (sigaction(signal, nullptr, &g_previous[i]) != 0) continue;
    if (IsJobControlSignal(signal) && g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    const bool flag = i < static_cast<int>(kFlagSignals.size());
    action.sa_handler = flag ? OnFlagSignal : OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Flag signals restart interrupted calls; blocking the others keeps two handlers from
    // giving the terminal back at once.
    for (int other : kEndSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = flag ? SA_RESTART : 0;
    if (sigaction(signal, &action, nullptr) == 0) g_taken[i] = true;
  }
  g_installed = 1;
  return true;
}

void Uninstall() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i)
    if (g_taken[i]) sigaction(g_signals[i], &g_previous[i], nullptr);
  g_installed = 0;
  g_wakeFd = -1;
}

void Arm(int inFd, int outFd, const termios& original, const termios& raw, std::string_view leave,
         std::string_view enter) {
  g_armed = 0;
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
