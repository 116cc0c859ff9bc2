#pragma once
#include <sys/ioctl.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "tests/support/child_process.hpp"

namespace vampires::testing {

// A program started on the slave side of a new pseudo-terminal, as its controlling terminal and
// its standard input, output and error; the test plays the terminal on the master side.
// Everything the program writes is collected by the Wait calls, which also answer its first
// device-attributes query (ESC [ c) with `reply`.
//
//   ProgramOnPty pty({{program}, workDir, {"VAMPIRES_GRAPHICS=sixel"}});
//   ASSERT_TRUE(Succeeded(pty.Start()));
//   ASSERT_TRUE(pty.WaitForText("menu", 0));
//   pty.Type("P");
class ProgramOnPty {
 public:
  struct Setup {
    std::vector<std::string> command;
    std::filesystem::path workDir;
    // Replaces the test's variables of the same name; TERM is xterm-256color unless given, and
    // VAMPIRES_GRAPHICS and COLORTERM are left out unless given.
    std::vector<std::string> env;
    std::string reply = "\x1b[?62;22c";  // a VT220 with colour and no graphics
    winsize size{25, 80, 800, 500};      // rows, columns, pixel width, pixel height
  };

  explicit ProgramOnPty(Setup setup);
  ~ProgramOnPty();
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  // Empty on success, otherwise what failed.
  Status Start();

  // Bytes as the keyboard sends them.
  void Type(std::string_view bytes);
  // A new size; the kernel sends SIGWINCH to the program.
  void Resize(unsigned short columns, unsigned short rows);

  const std::string& output() const { return output_; }
  // Where the output of the next step starts.
  std::size_t Mark() const { return output_.size(); }

  // Reads the program's output until `done(output)` holds or `limit` passes.
  bool WaitFor(const std::function<bool(std::string_view)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits until the output from `from` on holds `text`.
  bool WaitForText(std::string_view text, std::size_t from,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
  // The exit status, or -1 when it has not ended within `limit` (its output is read meanwhile).
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));

  pid_t pid() const { return child_.pid(); }

 private:
  // Reads what has arrived within `timeoutMs` (answering the query); false when nothing did.
  bool ReadSome(int timeoutMs);

  Setup setup_;
  int master_ = -1;
  ChildProcess child_;
  bool answered_ = false;
  bool hungUp_ = false;
  std::string output_;
};

}  // namespace vampires::testing
