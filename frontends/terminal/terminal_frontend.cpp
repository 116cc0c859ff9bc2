#include "frontends/terminal/terminal_frontend.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "common/exit_status.hpp"
#include "common/program_end.hpp"
#include "common/text_screen.hpp"
#include "frontends/pace/poll_pacer.hpp"
#include "frontends/terminal/cursor_shape_query.hpp"
#include "frontends/terminal/escape_sequences.hpp"
#include "frontends/terminal/frame_presenter.hpp"
#include "frontends/terminal/graphics_output.hpp"
#include "frontends/terminal/key_input.hpp"
#include "frontends/terminal/terminal_io.hpp"
#include "frontends/terminal/terminal_session.hpp"
#include "frontends/terminal/terminal_signals.hpp"
#include "frontends/terminal/too_small_message.hpp"

namespace vampires {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class TerminalFrontend final : public Frontend {
 public:
  TerminalFrontend(std::unique_ptr<TerminalSession> session, const TerminalOptions& options,
                   Colours colours)
      : session_(std::move(session)),
        presenter_(colours, GraphicsMeans::Braille),
        pacer_(PollPacer::Options{options.pollsPerSecond}) {
    ReadSize();
  }
  ~TerminalFrontend() override {
    session_->Restore();
    // Where the terminal is not the controlling one no SIGHUP ends the program: say why it ended.
    if (failed_) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, lost_.c_str());
  }

  void QueryGraphics(int waitMs, std::optional<GraphicsMeans> forced);
  // A window smaller than 80 x 25 at start: asks the terminal once to make it large enough, and
  // waits up to `waitMs` for it to; where it does, the old size is asked back on the way out.
  void AskForRoom();
  void WaitForAskedRoom(int waitMs);
  void SendRoomRequest();

  std::optional<Key> Poll(const Display& display) override {
    if (!input_.empty()) return input_.Take();
    if (!pacer_.Count()) [[likely]]
      return std::nullopt;
    return PollNow(display);
  }
  Key Read(const Display& display) override;
  void Finish(const Display& display) override {
    ServiceSignals();
    finishing_ = true;
    if (!failed_) Present(display);
  }

 private:
  std::optional<Key> PollNow(const Display& display);
  // Breaks and lost terminals come before any key.
  std::optional<Key> Interruption() const {
    if (BreakRequested().load(std::memory_order_relaxed)) return Key::CtrlBreak();
    if (failed_) return Key::EndWith(kStatusTerminalLost);
    return std::nullopt;
  }
  void ServiceSignals();
  // The terminal went away; `error` (an errno value, or 0) says how.
  void Lose(const char* what, int error) {
    if (!failed_) {
      lost_ = std::string("the terminal was lost: ") + what;
      if (error != 0) lost_ += std::string(" (") + std::strerror(error) + ")";
    }
    failed_ = true;
  }
  void ReadSize();
  void Present(const Display& display);
  // Waits up to timeoutMs (-1: no limit) for input or a signal and decodes what came.
  void Wait(int timeoutMs);
  void ReadInput();
  // Holds the program back to its pace, waiting for input meanwhile; returns early for a key.
  void Hold(Clock::time_point until);
  // While the terminal is too small: show the message and wait until it is large enough.
  std::optional<Key> WaitForRoom(const Display& display);

  bool TooSmall() const { return FramePresenter::TooSmall(geometry_); }

  std::unique_ptr<TerminalSession> session_;
  FramePresenter presenter_;
  PollPacer pacer_;
  KeyInput input_;
  std::string out_;
  TerminalGeometry geometry_;
  bool failed_ = false;
  std::string lost_;        // why failed_ is set
  bool finishing_ = false;  // the last frame: the way out waits for no stalled terminal
  // The sizes (columns, rows) found at start and asked for, when the program asked for room.
  std::optional<std::pair<int, int>> sizeFound_, sizeAsked_;
};

void TerminalFrontend::AskForRoom() {
  if (!TooSmall() || failed_) return;
  sizeFound_ = {geometry_.columns, geometry_.rows};
  sizeAsked_ = {std::max(geometry_.columns, kColumns), std::max(geometry_.rows, kRows)};
  SendRoomRequest();
}

void TerminalFrontend::SendRoomRequest() {
  std::string request;
  esc::AppendWindowSizeRequest(sizeAsked_->first, sizeAsked_->second, request);
  if (WriteAll(session_->outFd(), request, session_->wakeFd()) == WriteResult::Failed)
    Lose("cannot write to it", errno);
}

void TerminalFrontend::WaitForAskedRoom(int waitMs) {
  if (!sizeAsked_) return;
  ServiceSignals();
  const auto deadline = Clock::now() + milliseconds(waitMs);
  while (TooSmall() && !failed_ && !Interruption()) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    Wait(static_cast<int>(left));
    ServiceSignals();
  }
}

void TerminalFrontend::QueryGraphics(int waitMs, std::optional<GraphicsMeans> forced) {
  std::string query{kCursorShapeQuery};
  query += GraphicsQuery();
  const WriteResult sent = WriteAll(session_->outFd(), query, session_->wakeFd());
  if (sent == WriteResult::Failed) Lose("cannot write to it", errno);
  if (sent != WriteResult::Written) return;
  // Everything that comes back in the wait is the terminal's answer, never a key.
  std::string replies;
  const auto deadline = Clock::now() + milliseconds(waitMs);
  while (!GraphicsRepliesComplete(replies)) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{session_->inFd(), POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[1024];
    const ssize_t count = read(session_->inFd(), buffer, sizeof buffer);
    if (count > 0) {
      replies.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      Lose("cannot read from it", count == 0 ? 0 : errno);
      break;
    }
  }
  presenter_.SetMeans(ChooseGraphicsMeans(replies, forced));
  const auto [widthLimit, heightLimit] = SixelLimitFromReplies(replies);
  presenter_.SetSixelLimit(widthLimit, heightLimit);
  if (const auto shape = CursorShapeFromReplies(replies)) session_->SetCursorShapeToRestore(*shape);
}

void TerminalFrontend::ReadSize() {
  winsize size{};
  if (ioctl(session_->outFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry_ = {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
  }
}

void TerminalFrontend::ServiceSignals() {
  if (terminal_signals::TakeResumed()) {
    session_->Retake();
    ReadSize();
    presenter_.Invalidate();
    // A stop gave the old size back with the rest of the terminal: the room is asked for again.
    if (sizeAsked_ && TooSmall()) SendRoomRequest();
  }
  if (terminal_signals::TakeResized()) {
    ReadSize();
    presenter_.Invalidate();  // a new size may need a new message, or the picture at a new scale
    // The old size is given back only to a window that still has the size the program asked for:
    // one the user has resized since stays as the user made it.
    if (sizeAsked_) {
      const bool asAsked = std::pair(geometry_.columns, geometry_.rows) == *sizeAsked_;
      session_->SetSizeToRestore(asAsked ? sizeFound_ : std::nullopt);
    }
  }
}

void TerminalFrontend::Present(const Display& display) {
  CountTerminal(TerminalCounter::Frames);
  out_.clear();
  presenter_.Present(display, geometry_, out_);
  if (out_.empty()) return;
  // A frame the terminal does not take gives way to a Ctrl-Break; the last one waits only briefly.
  const int waitMs = finishing_ ? TerminalSession::kLeaveWaitMs : -1;
  if (WriteAll(session_->outFd(), out_, session_->wakeFd(), waitMs) == WriteResult::Failed)
    Lose("cannot write to it", errno);
}

void TerminalFrontend::ReadInput() {
  char buffer[4096];
  const ssize_t count = read(session_->inFd(), buffer, sizeof buffer);
  if (count < 0) {
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
      Lose("cannot read from it", errno);
    return;
  }
  if (count == 0) {
    Lose("no more input from it", 0);  // the terminal hung up
    return;
  }
  input_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), Clock::now());
}

void TerminalFrontend::Wait(int timeoutMs) {
  pollfd fds[2] = {{session_->inFd(), POLLIN, 0}, {session_->wakeFd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  if (ready < 0) {
    if (errno != EINTR) Lose("cannot wait for it", errno);
    return;
  }
  if (fds[1].revents != 0) session_->DrainWake();
  if (fds[0].revents & POLLNVAL) Lose("cannot read from it", EBADF);
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  input_.ExpireIfDue(Clock::now());
}

std::optional<Key> TerminalFrontend::WaitForRoom(const Display& display) {
  while (TooSmall()) {
    if (const auto interruption = Interruption()) return interruption;
    Present(display);
    Wait(input_.TimeoutMs(Clock::now()));
    // Keys typed at the message act on nothing the user can see, but those it names leave: as
    // the user's own leaving (no credits screen, which would not fit).
    while (!input_.empty())
      if (LeavesTooSmallMessage(input_.Take())) return Key::EndWith(kStatusOk);
    ServiceSignals();
  }
  Present(display);
  return std::nullopt;
}

void TerminalFrontend::Hold(Clock::time_point until) {
  for (;;) {
    const auto now = Clock::now();
    if (now >= until || !input_.empty() || Interruption()) return;
    int timeoutMs = static_cast<int>(std::chrono::ceil<milliseconds>(until - now).count());
    const int escMs = input_.TimeoutMs(now);
    if (escMs >= 0) timeoutMs = std::min(timeoutMs, escMs);
    Wait(timeoutMs);
    ServiceSignals();
  }
}

std::optional<Key> TerminalFrontend::PollNow(const Display& display) {
  CountTerminal(TerminalCounter::ClockReads);
  const auto now = Clock::now();
  const PollPacer::Turn turn = pacer_.At(now);
  if (turn.checkInput) {
    CountTerminal(TerminalCounter::InputChecks);
    ServiceSignals();
    pollfd in{session_->inFd(), POLLIN, 0};
    if (poll(&in, 1, 0) > 0) {
      if (in.revents & POLLNVAL) Lose("cannot read from it", EBADF);
      else ReadInput();
    }
    input_.ExpireIfDue(now);
  }
  if (turn.presentFrame) {
    if (TooSmall()) {
      if (const auto interruption = WaitForRoom(display)) return interruption;
    } else {
      Present(display);
    }
  }
  if (turn.holdUntil > now && input_.empty()) Hold(turn.holdUntil);
  if (const auto interruption = Interruption()) return interruption;
  if (!input_.empty()) return input_.Take();
  return std::nullopt;
}

Key TerminalFrontend::Read(const Display& display) {
  // After a wait for a key the program's steps may cost anything: polls are paced afresh.
  struct RestartPace {
    PollPacer& pacer;
    ~RestartPace() { pacer.Restart(Clock::now()); }
  } restart{pacer_};
  for (;;) {
    if (const auto interruption = Interruption()) return *interruption;
    ServiceSignals();
    if (TooSmall()) {
      if (const auto interruption = WaitForRoom(display)) return *interruption;
      continue;
    }
    Present(display);
    if (failed_) continue;
    if (!input_.empty()) return input_.Take();
    Wait(input_.TimeoutMs(Clock::now()));
  }
}

}  // namespace

Result<std::unique_ptr<Frontend>> MakeTerminalFrontend(int inFd, int outFd,
                                                       const TerminalOptions& options) {
  if (!isatty(inFd) || !isatty(outFd))
    return Error{"standard input and output must be a terminal (or run with --keys SCRIPT)"};
  Result<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(inFd, outFd);
  if (!opened) return Error{opened.error()};
  std::unique_ptr<TerminalSession> session = std::move(*opened);
  const Colours colours{
      options.colours.value_or(DetectColourMode(std::getenv("TERM"), std::getenv("COLORTERM"))),
      options.contrast};
  auto frontend = std::make_unique<TerminalFrontend>(std::move(session), options, colours);
  frontend->AskForRoom();  // first, so that the graphics query's wait covers the resize
  frontend->QueryGraphics(options.graphicsReplyWaitMs, options.graphics);
  frontend->WaitForAskedRoom(options.resizeWaitMs);
  return std::unique_ptr<Frontend>(std::move(frontend));
}

}  // namespace vampires
