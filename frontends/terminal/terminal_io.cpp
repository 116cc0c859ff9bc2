#include "terminal_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vampires {

TerminalCounters& TerminalCount() {
  static TerminalCounters counters;
  return counters;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ++TerminalCount().writes;
    const ssize_t written = write(fd, data.data(), data.size());
    if (written > 0) {
      TerminalCount().bytes += static_cast<uint64_t>(written);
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
