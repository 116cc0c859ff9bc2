// The terminal is given back on every way a program can end: each signal whose default action ends
// the process, a stack overflow, and a terminal that stops taking output or goes away. Each case
// runs in a child process on a pseudo-terminal of its own; the test compares the terminal's modes
// before and after and looks for the text that leaves the program's screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frontends/terminal/terminal_session.hpp"
#include "tests/support/pty_child.hpp"
#include "tests/support/status_assertion.hpp"

namespace vampires {
namespace {

using namespace std::chrono_literals;
using testing::PtyChild;

::testing::AssertionResult SameModes(const termios& a, const termios& b) {
  if (a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
      a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal's modes differ from before (lflag "
                                       << std::hex << a.c_lflag << " vs " << b.c_lflag << ")";
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// The signals whose default action ends the process, worked out afresh from the kernel's rules
// rather than taken from the front-end: all of them but those that are ignored, stop or continue
// by default, SIGKILL (which cannot be caught) and SIGINT (which is Ctrl-Break).
std::vector<int> SignalsThatEndAProcess() {
  const std::vector<int> others = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN,  SIGTTOU,
                                   SIGCONT, SIGCHLD, SIGURG,  SIGWINCH, SIGINT};
  std::vector<int> signals;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal > 31 && signal < SIGRTMIN) continue;  // kept by the C library for itself
    if (std::find(others.begin(), others.end(), signal) == others.end()) signals.push_back(signal);
  }
  return signals;
}

// A terminal session in the child, and then `then` (by default: wait for a signal).
void OpenSessionAnd(void (*then)()) {
  auto session = TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO);
  if (!session) {
    const std::string& error = session.error();
    [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, error.data(), error.size());
    _exit(120);
  }
  static constexpr char kReady[] = "ready\n";
  [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, kReady, sizeof kReady - 1);
  then();
  _exit(0);
}

void WaitForSignals() {
  for (;;) pause();
}

volatile int g_depth = 0;
int Overflow(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  g_depth = depth;
  if (g_depth < 0) return 0;  // never: keeps the recursion from looking endless to the compiler
  return Overflow(depth + 1) + frame[0];
}
void OverflowTheStack() { (void)Overflow(1); }

TEST(TerminalSignalEnd, EverySignalThatEndsTheProcessGivesTheTerminalBackFirst) {
  for (const int signal : SignalsThatEndAProcess()) {
    SCOPED_TRACE(SignalName(signal));
    PtyChild child;
    ASSERT_TRUE(testing::Succeeded(child.Start([] { OpenSessionAnd(WaitForSignals); })));
    ASSERT_TRUE(child.ErrorUntil("ready\n", 10s)) << child.errors();
    ASSERT_FALSE(SameModes(child.Modes(), child.modesBefore())) << "raw mode was never taken";
    child.Signal(signal);
    EXPECT_EQ(child.WaitForEnd(5s), 128 + signal) << "ended by the signal itself";
    EXPECT_TRUE(SameModes(child.Modes(), child.modesBefore()));
    EXPECT_TRUE(child.ReadUntil(TerminalSession::kLeaveText, 2s)) << "the screen left";
  }
}

void OnUserSignal(int) {
  static constexpr char kSeen[] = "usr1\n";
  [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, kSeen, sizeof kSeen - 1);
}

// A signal the program (or a library in it) handles itself does not end it: the session leaves it
// with its handler.
TEST(TerminalSignalEnd, ASignalHandledElsewhereStaysWithItsHandler) {
  PtyChild child;
  ASSERT_TRUE(testing::Succeeded(child.Start([] {
    signal(SIGUSR1, OnUserSignal);
    OpenSessionAnd(WaitForSignals);
  })));
  ASSERT_TRUE(child.ErrorUntil("ready\n", 10s)) << child.errors();
  child.Signal(SIGUSR1);
  EXPECT_TRUE(child.ErrorUntil("usr1\n", 5s)) << "the program's own handler ran";
  EXPECT_FALSE(child.WaitForEnd(100ms).has_value()) << "and the program goes on";
  child.Signal(SIGTERM);
  EXPECT_EQ(child.WaitForEnd(5s), 128 + SIGTERM);
  EXPECT_TRUE(SameModes(child.Modes(), child.modesBefore()));
}

TEST(TerminalSignalEnd, AStackOverflowStillGivesTheTerminalBack) {
  PtyChild child;
  ASSERT_TRUE(testing::Succeeded(child.Start([] { OpenSessionAnd(OverflowTheStack); })));
  ASSERT_TRUE(child.ErrorUntil("ready\n", 10s)) << child.errors();
  EXPECT_EQ(child.WaitForEnd(30s), 128 + SIGSEGV) << child.errors();
  EXPECT_TRUE(SameModes(child.Modes(), child.modesBefore()));
  EXPECT_TRUE(child.ReadUntil(TerminalSession::kLeaveText, 2s)) << "the screen left";
}

// True once the terminal has taken no output from the child for `span` on end (a write in
// progress also shows as no room, so a moment is not enough), false after `limit`.
bool TakesNoOutputFor(const PtyChild& child, std::chrono::milliseconds span,
                      std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  auto since = Clock::now();
  while (Clock::now() < deadline) {
    if (child.TakesOutput()) since = Clock::now();
    else if (Clock::now() - since >= span) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// explore8's search writes frames all the time; the test stops reading, so the program ends up
// waiting for the terminal to take a frame, as under a stalled link or a frozen window. Every
// ending signal must still end it, at once, and the terminal must come back to its modes, with
// the screen left once the other side reads again.
TEST(TerminalSignalEnd, ASignalEndsAProgramWhoseTerminalTakesNoOutput) {
  struct Case {
    int signal;
    int status;
  };
  const std::vector<Case> cases = {{SIGTERM, 128 + SIGTERM},
                                   {SIGHUP, 128 + SIGHUP},
                                   {SIGQUIT, 128 + SIGQUIT},
                                   {SIGINT, 255}};  // Ctrl-Break: the program's own end
  for (const Case& c : cases) {
    SCOPED_TRACE(SignalName(c.signal));
    PtyChild child;
    // At full pace the search fills the terminal in a moment; at the watchable pace in seconds.
    const PtyChild::Options fullPace{
        .controlling = true, .workDir = "", .args = {"--pace", "full"}};
    ASSERT_TRUE(testing::Succeeded(child.StartProgram("explore8", fullPace)));
    ASSERT_TRUE(child.ReadUntil(TerminalSession::kEnterText, 10s)) << "the program started";
    child.ReadAvailable(300ms);  // the menu, drawn after the terminal's answers were waited for
    child.Type("S");
    ASSERT_TRUE(TakesNoOutputFor(child, 300ms, 60s)) << "the search never filled the terminal";
    child.Signal(c.signal);
    EXPECT_EQ(child.WaitForEnd(1s), c.status) << "ended within a second";
    child.ReadAvailable();
    EXPECT_NE(child.output().find(TerminalSession::kLeaveText), std::string::npos)
        << "the screen left";
    EXPECT_TRUE(SameModes(child.Modes(), child.modesBefore()));
  }
}

// Without a controlling terminal no SIGHUP comes when the terminal goes: the program notices the
// end of its input and must say why it ended.
TEST(TerminalSignalEnd, ALostTerminalThatIsNotTheControllingOneIsReportedInOneLine) {
  PtyChild child;
  ASSERT_TRUE(testing::Succeeded(
      child.StartProgram("explore8", {.controlling = false, .workDir = "", .args = {}})));
  ASSERT_TRUE(child.ReadUntil(TerminalSession::kEnterText, 10s)) << "the program started";
  child.ReadAvailable(300ms);
  child.CloseTerminal();
  EXPECT_EQ(child.WaitForEnd(10s), 1);
  EXPECT_TRUE(child.ErrorUntil("\n", 2s));
  const std::string& errors = child.errors();
  EXPECT_TRUE(errors.starts_with("explore8: the terminal was lost")) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
}

// The cursor shape the user had is asked for at start (DECRQSS) and given back at the end; a
// terminal that does not know the request gets the default shape back.
TEST(TerminalSignalEnd, TheUsersCursorShapeIsGivenBack) {
  struct Case {
    const char* what;
    std::string reply;  // before the device attributes
    std::string leave;
  };
  const std::string defaultLeave{TerminalSession::kLeaveText};
  const std::vector<Case> cases = {
      {"a steady underline", "\x1bP1$r4 q\x1b\\", "\x1b[0m\x1b[4 q\x1b[?25h\x1b[?1049l"},
      {"a blinking bar", "\x1bP1$r5 q\x1b\\", "\x1b[0m\x1b[5 q\x1b[?25h\x1b[?1049l"},
      {"an unknown request", "\x1bP0$r\x1b\\", defaultLeave},
      {"no answer", "", defaultLeave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyChild child;
    ASSERT_TRUE(testing::Succeeded(child.StartProgram("explore8")));
    ASSERT_TRUE(child.ReadUntil("\x1b[c", 10s)) << "the program asked the terminal";
    EXPECT_NE(child.output().find("\x1bP$q q\x1b\\"), std::string::npos);
    child.Type(c.reply + "\x1b[?62;22c");
    child.ReadAvailable(300ms);
    child.Type("Q");
    child.ReadAvailable(300ms);
    child.Type("x");  // any key ends the credits screen
    EXPECT_EQ(child.WaitForEnd(10s), 0);
    child.ReadAvailable();
    EXPECT_TRUE(child.output().ends_with(c.leave)) << "the last bytes written";
  }
}

}  // namespace
}  // namespace vampires
