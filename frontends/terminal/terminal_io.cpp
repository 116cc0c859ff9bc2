#include "frontends/terminal/terminal_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace vampires {

namespace {
std::array<std::atomic<uint64_t>, 5> g_counts{};
}  // namespace

TerminalCounters TerminalCount() {
  const auto count = [](TerminalCounter c) {
    return g_counts[static_cast<int>(c)].load(std::memory_order_relaxed);
  };
  return {count(TerminalCounter::Writes), count(TerminalCounter::Bytes),
          count(TerminalCounter::InputChecks), count(TerminalCounter::ClockReads),
          count(TerminalCounter::Frames)};
}

void CountTerminal(TerminalCounter counter, uint64_t amount) {
  g_counts[static_cast<int>(counter)].fetch_add(amount, std::memory_order_relaxed);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    CountTerminal(TerminalCounter::Writes);
    const ssize_t written = write(fd, data.data(), data.size());
    if (written > 0) {
      CountTerminal(TerminalCounter::Bytes, static_cast<uint64_t>(written));
      data.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking: wait until the terminal takes more.
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 1000) >= 0 || errno == EINTR) continue;
    }
    if (written == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace vampires
