/*
 * Gives an in-process front-end the slave side of a pseudo-terminal while a background thread
 * drains the master. Drain counts the bytes in bytesSeen_, keeps them in output_ under mutex_ if
 * asked, and answers queries; the wait calls watch that count or text from the caller's thread. A
 * byte in the stop_ pipe wakes the thread from its unlimited poll, and StopDrain joins it before
 * the master is closed. MakeFrontend must come before WaitUntilDrained, as it sets the base of the
 * byte count.
 */
#include "tests/support/pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vampires::testing {

namespace {
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kDeviceAttributesReply = "\x1b[?62;22c";  // VT220 with colour
}  // namespace

PtyTerminal::PtyTerminal(Options options) : options_(options) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    // A negative slave_ is what ok() reports as failure, and the destructor then has nothing to
    // close.
    master_ = slave_ = -1;
    return;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // Started last, when the descriptors it polls are all open.
  drainer_ = std::thread([this] { Drain(); });
}

PtyTerminal::~PtyTerminal() {
  StopDrain();
  for (int fd : {master_, slave_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

Result<std::unique_ptr<Frontend>> PtyTerminal::MakeFrontend(const TerminalOptions& options) {
  // The count covers more than this terminal, so a base is kept. With 500 bytes counted and 200
  // seen here the base is 300; once the count is 550, WaitUntilDrained waits for 250 seen.
  bytesBefore_ = TerminalCount().bytes - bytesSeen_.load();
  return MakeTerminalFrontend(slave_, slave_, options);
}

void PtyTerminal::Drain() {
  std::string tail;  // the last bytes seen, so a query split over two reads is still found
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop request is looked at before the output, so a busy writer cannot hold up StopDrain.
    if (fds[1].revents != 0) return;
    // With no slave open, poll returns at once with POLLHUP, and without the pause the loop would
    // spin. Bytes still waiting (POLLIN) are read first.
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL) && !(fds[0].revents & POLLIN)) {
      // No slave open at the moment; look again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) {
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    bytesSeen_ += static_cast<uint64_t>(count);
    const std::string_view chunk(buffer, static_cast<std::size_t>(count));
    if (options_.keepOutput) {
      std::lock_guard lock(mutex_);
      output_.append(chunk);
    }
    if (options_.answerQueries) {
      tail.append(chunk.substr(chunk.size() > 16 ? chunk.size() - 16 : 0));
      std::size_t at;
      while ((at = tail.find(kDeviceAttributesQuery)) != std::string::npos) {
        // Removes everything through the query, so it is answered once and a further query in the
        // tail gets its own reply.
        tail.erase(0, at + kDeviceAttributesQuery.size());
        [[maybe_unused]] const ssize_t ignored =
            write(master_, kDeviceAttributesReply.data(), kDeviceAttributesReply.size());
      }
      if (tail.size() > 16) tail.erase(0, tail.size() - 16);
    }
  }
}

void PtyTerminal::StopDrain() {
  // Not joinable when the thread never started or was already joined, so the destructor can follow
  // HangUp.
  if (!drainer_.joinable()) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(stop_[1], &byte, 1);
  drainer_.join();
}

void PtyTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyTerminal::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The new size is in place before the signal, so a handler that asks for it gets the new one.
  ioctl(master_, TIOCSWINSZ, &size);
  raise(SIGWINCH);  // to this thread, so the handler has run when Resize returns
}

void PtyTerminal::HangUp() {
  // The thread must end first, or it would go on polling a descriptor number that may since belong
  // to something else.
  StopDrain();
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::string PtyTerminal::output() const {
  // The drain thread may be appending, so the text is copied under the lock.
  std::lock_guard lock(mutex_);
  return output_;
}

void PtyTerminal::ClearOutput() {
  std::lock_guard lock(mutex_);
  output_.clear();
}

bool PtyTerminal::WaitUntilDrained(int timeoutMs) const {
  const uint64_t written = TerminalCount().bytes - bytesBefore_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (bytesSeen_.load() < written) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool PtyTerminal::WaitForOutput(std::string_view text, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      // The inner block releases the lock before the sleep, so the drain thread can append between
      // two looks.
      std::lock_guard lock(mutex_);
      if (output_.find(text) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace vampires::testing
