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

// Writes all of `data` to `fd` (one write() unless the kernel takes less, or a signal interrupts).
// False, with errno set, when the terminal refuses it.
bool WriteAll(int fd, std::string_view data);

}  // namespace vampires
