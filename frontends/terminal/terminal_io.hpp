#pragma once
#include <cstdint>
#include <string_view>

namespace vampires {

// What the terminal front-end asked of the operating system, for benchmarks and tests.
struct TerminalCounters {
  uint64_t writes = 0;       // write() calls to the terminal
  uint64_t bytes = 0;        // bytes written to the terminal
  uint64_t inputChecks = 0;  // poll()+read() rounds for input while the program runs
  uint64_t clockReads = 0;   // steady_clock reads made by Poll
  uint64_t frames = 0;       // frames presented (each one write, or none when nothing changed)
};
// The counts so far (any thread may look while the front-end runs).
TerminalCounters TerminalCount();
enum class TerminalCounter { Writes, Bytes, InputChecks, ClockReads, Frames };
void CountTerminal(TerminalCounter counter, uint64_t amount = 1);

enum class WriteResult {
  Written,  // all of it
  GivenUp,  // the terminal took no more while a Ctrl-Break was due, or within the time allowed
  Failed,   // the terminal refused it (errno tells why)
};

// Writes all of `data` to `fd` (one write() unless the terminal takes less). A blocking descriptor
// waits in the kernel; once it is non-blocking (after a Ctrl-Break) a terminal that takes no more
// is waited for with poll(), never longer than `waitMs` (-1: as long as it takes), and not at all
// while a Ctrl-Break is due: the program is ending and the rest of the frame is moot. `wakeFd`,
// the read end of the session's wake pipe (or -1), is watched too, so that no signal behind a
// Ctrl-Break slips in unseen between the test and the wait.
WriteResult WriteAll(int fd, std::string_view data, int wakeFd = -1, int waitMs = -1);

// Gives the terminal `data` (the text that leaves the program's screen) without ever waiting much
// longer than `waitMs`, for the way out and for signal handlers (async-signal-safe: write, poll,
// fcntl, tcflush, clock_gettime only). When a stalled terminal has not taken it by then, the
// output it has not taken yet is dropped (screen content that is being left anyway) and `data` is
// written once more after a CAN, which ends whatever sequence the dropped output broke off. A
// blocking `fd` is made non-blocking for the time of the call. True when all of it went out.
bool WriteWithin(int fd, std::string_view data, int waitMs);

}  // namespace vampires
