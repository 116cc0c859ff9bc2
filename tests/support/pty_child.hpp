#pragma once
// A child process on a pseudo-terminal of its own, for the tests of what happens to the terminal
// when a program ends by a signal, a crash or a lost terminal. The test holds the master side and
// a descriptor of the slave, so the terminal outlives the child and its modes can be read after.
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vampires::testing {

class PtyChild {
 public:
  struct Options {
    // The terminal is the child's controlling terminal (a new session); otherwise the child is
    // in a session of its own without one.
    bool controlling = true;
    // Where StartProgram runs the program; empty: the run directory.
    std::string workDir;
    // Its arguments.
    std::vector<std::string> args;
  };
  PtyChild() = default;
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Runs `body` in a forked child whose standard input and output are the slave side (80 x 25)
  // and whose standard error is a pipe; the child ends with status 0 if `body` returns. Empty on
  // success, otherwise what failed. (Fork from a test without threads of its own running.)
  Status Start(const std::function<void()>& body, Options options);
  Status Start(const std::function<void()>& body) { return Start(body, Options{}); }
  // The child replaces itself with `program` of the run directory, without COLORTERM and without
  // core files, in `options.workDir`.
  Status StartProgram(const std::string& program, Options options);
  Status StartProgram(const std::string& program) { return StartProgram(program, Options{}); }

  // The slave's modes as the terminal has them now, and as they were before the child started.
  termios Modes() const;
  const termios& modesBefore() const { return before_; }
  // True when the terminal would take more output from the child.
  bool TakesOutput() const;

  // Sends bytes as the keyboard does.
  void Type(std::string_view bytes) const;
  // Reads what the child wrote until `text` has come (true) or `limit` passed (false).
  bool ReadUntil(std::string_view text, std::chrono::milliseconds limit);
  // Reads whatever is there now and within `quiet` of the last byte.
  void ReadAvailable(std::chrono::milliseconds quiet = std::chrono::milliseconds(50));
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  // Reads the child's standard error until `text` has come (true) or `limit` passed.
  bool ErrorUntil(std::string_view text, std::chrono::milliseconds limit);
  const std::string& errors() const { return errors_; }

  void Signal(int signal) const;
  // Waits up to `limit` for the child to end; its exit status (128 + the signal when a signal
  // ended it), or nothing.
  std::optional<int> WaitForEnd(std::chrono::milliseconds limit);
  // Closes the master side: the terminal goes away under the child.
  void CloseTerminal();
  pid_t pid() const { return pid_; }

 private:
  // 1: bytes read, 0: none within the time, -1: the end (or an error).
  static int Fill(int fd, std::string& into, int timeoutMs);

  int master_ = -1, slave_ = -1, errors_read_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
  std::string errors_;
};

}  // namespace vampires::testing
