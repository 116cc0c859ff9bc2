/*
 * Forks a child onto a pseudo-terminal and keeps the master, a slave descriptor and the read end
 * of the error pipe in the parent. StartProgram is Start with a body that executes a program. Fill
 * does one timed read, which the reading calls repeat to extend output_ or errors_. WaitForEnd
 * collects the child and clears pid_, so the destructor kills and reaps only a child not yet
 * collected.
 */
#include "tests/support/pty_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vampires::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because poll takes a negative timeout as no limit at all.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyChild::~PtyChild() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, errors_read_})
    if (fd >= 0) close(fd);
}

Status PtyChild::Start(const std::function<void()>& body, Options options) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    return Error{std::string("openpty: ") + std::strerror(errno)};
  // Close-on-exec keeps the test's descriptors out of an executed program; the child opens the
  // slave again by name.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &before_);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return Error{std::string("pipe: ") + std::strerror(errno)};
  errors_read_ = errorPipe[0];
  pid_ = fork();
  if (pid_ < 0) return Error{std::string("fork: ") + std::strerror(errno)};
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so the new
    // session comes first.
    setsid();
    // A new description of the slave: a controlling terminal only when asked for.
    const int terminal = open(ptsname(master_), O_RDWR | (options.controlling ? 0 : O_NOCTTY));
    if (terminal < 0) _exit(126);
    if (options.controlling) ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(errorPipe[1], 2);
    close(terminal);
    body();
    // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers, both of which the
    // fork copied from the test.
    _exit(0);
  }
  // If the parent kept the write end open, reading the errors would never reach the end.
  close(errorPipe[1]);
  return Ok();
}

Status PtyChild::StartProgram(const std::string& program, Options options) {
  return Start(
      [program, args = options.args,
       dir = options.workDir.empty() ? std::string(VAMPIRES_RUN_DIR) : options.workDir] {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        unsetenv("COLORTERM");
        unsetenv("VAMPIRES_GRAPHICS");
        setenv("TERM", "xterm", 1);
        const std::string path = std::string(VAMPIRES_RUN_DIR) + "/" + program;
        // The pointers refer to strings captured by value in the body, which stay alive until
        // execv replaces the process.
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
      },
      options);
}

termios PtyChild::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool PtyChild::TakesOutput() const {
  // A timeout of 0 asks without waiting.
  pollfd out{slave_, POLLOUT, 0};
  return poll(&out, 1, 0) > 0 && (out.revents & POLLOUT);
}

void PtyChild::Type(std::string_view bytes) const {
  [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
}

int PtyChild::Fill(int fd, std::string& into, int timeoutMs) {
  pollfd in{fd, POLLIN, 0};
  const int ready = poll(&in, 1, timeoutMs);
  if (ready == 0) return 0;
  // An interrupted poll counts as nothing read yet, so the caller tries again with the time it has
  // left.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  char buffer[65536];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  if (count <= 0) return -1;
  into.append(buffer, static_cast<std::size_t>(count));
  return 1;
}

// The parent's own slave descriptor keeps the master from hanging up when the child ends, so
// missing text is reported only at the limit.
bool PtyChild::ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (output_.find(text) == std::string::npos) {
    if (MsLeft(deadline) == 0 || Fill(master_, output_, MsLeft(deadline)) < 0) return false;
  }
  return true;
}

// The quiet time starts anew after each read.
void PtyChild::ReadAvailable(std::chrono::milliseconds quiet) {
  while (Fill(master_, output_, static_cast<int>(quiet.count())) > 0) {
  }
}

// Unlike the terminal, the pipe ends once its last writer closes it, so this can return false
// before the limit.
bool PtyChild::ErrorUntil(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (errors_.find(text) == std::string::npos) {
    if (MsLeft(deadline) == 0 || Fill(errors_read_, errors_, MsLeft(deadline)) < 0) return false;
  }
  return true;
}

void PtyChild::Signal(int signal) const { kill(pid_, signal); }

std::optional<int> PtyChild::WaitForEnd(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      pid_ = -1;
      // A child ended by SIGKILL (9) gives 137.
      return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    if (MsLeft(deadline) == 0) return std::nullopt;
    // No child-exit descriptor to wait on here: look again shortly.
    usleep(5000);
  }
}

void PtyChild::CloseTerminal() {
  close(master_);
  // Marked as closed so the destructor does not close the same number again.
  master_ = -1;
  close(slave_);
  slave_ = -1;
}

}  // namespace vampires::testing
