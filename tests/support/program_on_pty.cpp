/*
 * Opens a pseudo-terminal, starts a child on its slave side and plays the terminal on the master
 * side without a thread of its own. Output is read only inside the wait calls, through ReadSome,
 * which appends it to output_, answers the first query and records the hang-up in hungUp_ so that
 * waiting can stop early. Start comes first, since it opens the master that reading and typing
 * use.
 */
#include "tests/support/program_on_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vampires::testing {

namespace {
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
using Clock = std::chrono::steady_clock;

// Requires the '=' right after the name, so TERMINAL=x does not count as TERM.
bool Names(const std::vector<std::string>& env, std::string_view name) {
  return std::any_of(env.begin(), env.end(), [&](const std::string& entry) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
  });
}
}  // namespace

ProgramOnPty::ProgramOnPty(Setup setup) : setup_(std::move(setup)) {}

ProgramOnPty::~ProgramOnPty() {
  child_.Stop(std::chrono::milliseconds(0));
  if (master_ >= 0) close(master_);
}

Status ProgramOnPty::Start() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    return Error{std::string("no pseudo-terminal: ") + std::strerror(errno)};
  const char* slaveName = ptsname(master_);
  if (slaveName == nullptr) return Error{"no pseudo-terminal name"};
  // Set before the child starts, so the program finds this size at its first look.
  if (ioctl(master_, TIOCSWINSZ, &setup_.size) != 0) return Error{"cannot set the terminal size"};

  ChildLaunch launch;
  launch.command = setup_.command;
  launch.env = setup_.env;
  launch.workDir = setup_.workDir;
  launch.terminal = slaveName;
  if (!Names(launch.env, "TERM")) launch.env.emplace_back("TERM=xterm-256color");
  for (const char* name : {"VAMPIRES_GRAPHICS", "COLORTERM"})
    if (!Names(launch.env, name)) launch.unset.emplace_back(name);
  return child_.Start(launch);
}

void ProgramOnPty::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop sends the rest; on an error other than
    // EINTR the remainder is dropped.
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ProgramOnPty::Resize(unsigned short columns, unsigned short rows) {
  setup_.size.ws_col = columns;
  setup_.size.ws_row = rows;
  ioctl(master_, TIOCSWINSZ, &setup_.size);
}

bool ProgramOnPty::ReadSome(int timeoutMs) {
  if (hungUp_) return false;
  pollfd in{master_, POLLIN, 0};
  const int ready = poll(&in, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {  // the program is gone and its terminal hung up
    // On Linux the master reports a closed slave as the error EIO rather than as 0 bytes, so both
    // count as the hang-up. EINTR does not.
    if (n == 0 || errno != EINTR) hungUp_ = true;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  // Searches all the output collected so far, so a query split over two reads is still found.
  if (!answered_ && output_.find(kDeviceAttributesQuery) != std::string::npos) {
    answered_ = true;
    Type(setup_.reply);
  }
  return true;
}

bool ProgramOnPty::WaitFor(const std::function<bool(std::string_view)>& done,
                           std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The condition is tested before the hang-up, so text that came with the program's last output
  // still counts.
  while (!done(output_)) {
    if (hungUp_) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Whatever ReadSome returns, the loop tests the condition, the hang-up and the deadline again,
    // at least about every 100 ms.
    ReadSome(static_cast<int>(std::min<long long>(left, 100)));
  }
  return true;
}

bool ProgramOnPty::WaitForText(std::string_view text, std::size_t from,
                               std::chrono::milliseconds limit) {
  return WaitFor([&](std::string_view out) { return out.find(text, from) != out.npos; }, limit);
}

int ProgramOnPty::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const auto status = child_.Poll()) {
      // What it wrote before it ended may still be on its way through the terminal: read on to
      // the hang-up (or a pause, when another process keeps the terminal open).
      while (ReadSome(100)) {
      }
      return *status;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return -1;
    if (hungUp_) return child_.Wait(left).value_or(-1);  // nothing more to read
    // The condition never holds, so this just reads for up to 50 ms. Without reading, a program
    // with much to write could block on a full terminal and never end.
    WaitFor([](std::string_view) { return false; }, std::chrono::milliseconds(50));
  }
}

}  // namespace vampires::testing
