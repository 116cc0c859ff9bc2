/*
 * Sends bytes to a terminal that may stop taking them, and keeps relaxed atomic counts of the
 * front-end's work. WriteAll serves ordinary output: it carries on after partial writes and, once
 * a write would block, polls the terminal together with the wake pipe so that a Ctrl-Break can end
 * the wait. WriteWithin serves the way out: it runs WriteUntil against a deadline, drops stuck
 * output and tries once more. Those writes bypass the counters.
 */
#include "frontends/terminal/terminal_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "common/program_end.hpp"

namespace vampires {

namespace {

// Indexed by TerminalCounter's values, so a new enumerator needs a larger array.
std::array<std::atomic<uint64_t>, 5> g_counts{};

bool BreakDue() { return BreakRequested().load(std::memory_order_relaxed); }

// Ends when the pipe is empty only because the session opens it with O_NONBLOCK; a blocking read
// end would hang here.
void DrainPipe(int fd) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// Writes what the terminal takes until `deadlineMs` (CLOCK_MONOTONIC); signal-safe. Returns how
// much of `data` is left.
std::size_t WriteUntil(int fd, std::string_view data, int64_t deadlineMs) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written > 0) {
      data.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    const int64_t left = deadlineMs - MonotonicMs();
    if (left <= 0) break;
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  return data.size();
}

}  // namespace

TerminalCounters TerminalCount() {
  const auto count = [](TerminalCounter c) {
    return g_counts[static_cast<int>(c)].load(std::memory_order_relaxed);
  };
  // The order must match the members of TerminalCounters. Each load is separate, so a snapshot may
  // mix moments.
  return {count(TerminalCounter::Writes), count(TerminalCounter::Bytes),
          count(TerminalCounter::InputChecks), count(TerminalCounter::ClockReads),
          count(TerminalCounter::Frames)};
}

void CountTerminal(TerminalCounter counter, uint64_t amount) {
  g_counts[static_cast<int>(counter)].fetch_add(amount, std::memory_order_relaxed);
}

WriteResult WriteAll(int fd, std::string_view data, int wakeFd, int waitMs) {
  const int64_t deadline = waitMs < 0 ? -1 : MonotonicMs() + waitMs;
  while (!data.empty()) {
    CountTerminal(TerminalCounter::Writes);
    const ssize_t written = write(fd, data.data(), data.size());
    if (written > 0) {
      CountTerminal(TerminalCounter::Bytes, static_cast<uint64_t>(written));
      data.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      // A write of 0 sets no errno, yet callers report errno on Failed.
      if (written == 0) errno = EIO;
      return WriteResult::Failed;
    }
    // The terminal is not taking output (a stalled link, a frozen window): wait for room, for a
    // signal, or for the time allowed to run out.
    for (;;) {
      if (BreakDue()) return WriteResult::GivenUp;
      int timeout = -1;
      if (deadline >= 0) {
        const int64_t left = deadline - MonotonicMs();
        if (left <= 0) return WriteResult::GivenUp;
        timeout = static_cast<int>(left);
      }
      pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeout);
      if (ready < 0 && errno != EINTR) return WriteResult::Failed;
      // Timed out or interrupted: the loop's top tests the break and the deadline again.
      if (ready <= 0) continue;
      // The flags the wake byte stands for stay set for the front-end to act on.
      if (wakeFd >= 0 && fds[1].revents != 0) DrainPipe(wakeFd);
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        errno = EIO;
        return WriteResult::Failed;
      }
      // Only a wake byte came: go round again, so that the break flag is tested before the next
      // wait.
      if (fds[0].revents & POLLOUT) break;
    }
  }
  return WriteResult::Written;
}

bool WriteWithin(int fd, std::string_view data, int waitMs) {
  // A signal handler may run between a call and its errno check in the code it interrupted.
  const int savedErrno = errno;
  const int flags = fcntl(fd, F_GETFL);
  const bool wasBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (wasBlocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool done = WriteUntil(fd, data, MonotonicMs() + waitMs) == 0;
  if (!done) {
    tcflush(fd, TCOFLUSH);
    static constexpr char kCancel[] = "\x18";
    // The CAN and the second try share one new deadline: with waitMs 200 the whole call waits
    // about 400 ms at most.
    const int64_t soon = MonotonicMs() + waitMs;
    // WriteUntil took its own copy of the view, so `data` is still whole here and goes out from
    // its first byte.
    done =
        WriteUntil(fd, std::string_view(kCancel, 1), soon) == 0 && WriteUntil(fd, data, soon) == 0;
  }
  if (wasBlocking) fcntl(fd, F_SETFL, flags);
  errno = savedErrno;
  return done;
}

}  // namespace vampires
