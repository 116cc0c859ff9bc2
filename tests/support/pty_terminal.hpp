#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "frontends/terminal/terminal_frontend.hpp"
#include "frontends/terminal/terminal_io.hpp"

namespace vampires::testing {

// A pseudo-terminal for tests and benchmarks that drive the terminal front-end in-process. The
// slave side is a real terminal for the front-end; a thread reads everything written to it (so
// writes never block) and answers the device-attributes query as a plain terminal would, so the
// front-end's start-up does not wait out its graphics query.
//
//   PtyTerminal pty;                       // 80 x 25
//   auto frontend = pty.MakeFrontend();   // a Result: the front-end, or why not
//   ... RunOnFrontend(*frontend, body) or drive Poll/Read ...
//   pty.Type("\x1b[A");                    // what the user types
class PtyTerminal {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    bool keepOutput = true;     // keep what the terminal was sent (benchmarks only count it)
    bool answerQueries = true;  // reply to ESC [ c
  };
  PtyTerminal() : PtyTerminal(Options{}) {}
  explicit PtyTerminal(Options options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  const std::string& error() const { return error_; }
  int slaveFd() const { return slave_; }

  Result<std::unique_ptr<Frontend>> MakeFrontend(const TerminalOptions& options = {});

  // Bytes as the keyboard sends them.
  void Type(std::string_view bytes);
  // A new size; SIGWINCH goes to this process, as the kernel sends it to a terminal's foreground.
  void Resize(int columns, int rows);
  // The terminal hangs up: the front-end's reads see the end of input.
  void HangUp();

  uint64_t bytesSeen() const { return bytesSeen_.load(); }
  std::string output() const;
  void ClearOutput();
  // Waits until everything the front-end wrote so far has come through (single-threaded use:
  // the front-end of this terminal is the only writer).
  bool WaitUntilDrained(int timeoutMs) const;
  // Waits until the output since the last ClearOutput() holds `text`.
  bool WaitForOutput(std::string_view text, int timeoutMs) const;

 private:
  void Drain();
  void StopDrain();

  Options options_;
  std::string error_;
  int master_ = -1, slave_ = -1;
  int stop_[2] = {-1, -1};
  std::thread drainer_;
  std::atomic<uint64_t> bytesSeen_{0};
  uint64_t bytesBefore_ = 0;  // TerminalCount().bytes when the front-end was made
  mutable std::mutex mutex_;
  std::string output_;
};

}  // namespace vampires::testing
