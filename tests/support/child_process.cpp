/*
 * Starts a program as a child of the test with fork and exec, then follows it to its end. The
 * parent keeps the process id and, once waitpid has reaped the child, its exit status; later calls
 * answer from that stored status instead of asking the system again. Waiting is repeated polling,
 * and stopping uses both before it turns to force.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace vampires::testing {

namespace {

// An entry without '=' is taken whole, so this serves both "NAME=value" entries and the bare names
// of unset.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool Listed(std::string_view name, const std::vector<std::string>& entries) {
  for (const auto& entry : entries)
    if (NameOf(entry) == name) return true;
  return false;
}

// The test's environment with the launch's changes.
std::vector<std::string> ChildEnvironment(const ChildLaunch& launch) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view name = NameOf(*e);
    if (!Listed(name, launch.env) && !Listed(name, launch.unset)) env.emplace_back(*e);
  }
  env.insert(env.end(), launch.env.begin(), launch.env.end());
  return env;
}

// The pointers reach into strings, which must outlive them unchanged; exec needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

Status ChildProcess::Start(const ChildLaunch& launch) {
  if (pid_ > 0) return Error{"already started"};
  if (launch.command.empty()) return Error{"no command"};
  // Everything the child needs is made before fork: after it, the child only calls what is safe.
  std::vector<std::string> args = launch.command;
  std::vector<std::string> env = ChildEnvironment(launch);
  const std::vector<char*> argv = Pointers(args);
  const std::vector<char*> envp = Pointers(env);
  const std::string workDir = launch.workDir.string();
  const std::string& terminal = launch.terminal;
  const int fd3 = launch.fd3;

  pid_ = fork();
  if (pid_ < 0) return Error{std::string("fork: ") + std::strerror(errno)};
  if (pid_ > 0) return Ok();
  int in = -1;
  if (terminal.empty()) {
    setpgid(0, 0);
    in = open("/dev/null", O_RDWR);
  } else {
    // Only a session leader can take a controlling terminal, so this comes before the ioctl.
    setsid();
    in = open(terminal.c_str(), O_RDWR);
    if (in >= 0) ioctl(in, TIOCSCTTY, 0);
  }
  // Start has already returned Ok in the parent, so a failure from here on shows only as the
  // child's exit status: 126 for the setup, 127 for the exec.
  if (in < 0) _exit(126);
  if (fd3 >= 0) dup2(fd3, 3);
  for (int fd : {0, 1, 2}) dup2(in, fd);
  if (in > 3) close(in);
  if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

std::optional<int> ChildProcess::Poll() {
  if (pid_ <= 0 || status_) return status_;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = StatusOf(raw);
  return status_;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Poll() && pid_ > 0) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  // Poll reaps a child that has ended, so no signal goes to an id the system may have given away.
  if (pid_ <= 0 || Poll()) return;
  kill(pid_, SIGTERM);
  if (grace.count() > 0 && Wait(grace)) return;
  kill(pid_, SIGKILL);
  int raw = 0;
  if (waitpid(pid_, &raw, 0) == pid_) status_ = StatusOf(raw);
}

}  // namespace vampires::testing
