#include "frontends/web/web_frontend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace vampires {

// The page's side (web/js/program_page.js provides Module.webHost).
EM_JS(void, WebHostPresent, (const uint32_t* pixels, int firstRow, int rowCount), {
  Module.webHost.present(pixels, firstRow, rowCount);
});
EM_JS(int, WebHostTakeKey, (), { return Module.webHost.takeKey(); });
EM_JS(void, WebHostReadBegins, (), { Module.webHost.readBegins(); });
EM_ASYNC_JS(void, WebHostWaitForKey, (double timeoutMs), {
  await Module.webHost.waitForKey(timeoutMs);
});
EM_ASYNC_JS(void, WebHostNextTask, (), { await Module.webHost.nextTask(); });

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kCursorTurnMs = 8 * 1000.0 / 70.0;
constexpr double kCellsTurnMs = 16 * 1000.0 / 70.0;
constexpr long kMaxPollsPerClockRead = 1L << 20;
constexpr double kIdleWakeMs = 1000;

bool BlinkMatters(const Display& display) {
  if (display.graphicsMode) return false;
  if (display.text.CursorVisible()) return true;
  for (const Cell& cell : display.text.cells)
    if (Blinks(cell.attr)) return true;
  return false;
}

// A key from the page: kind << 8 | code, kinds 0 character, 1 scan code, 2 Ctrl-Break.
std::optional<Key> DecodePageKey(int encoded) {
  const auto code = static_cast<uint8_t>(encoded & 0xFF);
  switch (encoded >> 8) {
    case 0:
      return Key::Char(code);
    case 1:
      return Key::Scan(code);
    case 2:
      return Key::CtrlBreak();
    default:
      return std::nullopt;
  }
}

}  // namespace

BlinkPhase BlinkPhaseAt(double nowMs) {
  return {static_cast<long long>(nowMs / kCellsTurnMs) % 2 == 0,
          static_cast<long long>(nowMs / kCursorTurnMs) % 2 == 0};
}

double MsToNextBlinkTurn(double nowMs) {
  const double cursor = kCursorTurnMs - std::fmod(nowMs, kCursorTurnMs);
  const double cells = kCellsTurnMs - std::fmod(nowMs, kCellsTurnMs);
  return std::min(cursor, cells) + 0.5;
}

void WebFrontend::AdaptPollsPerClockRead(double elapsedMs) {
  if (elapsedMs < 0.5)
    pollsPerClockRead_ = std::min(pollsPerClockRead_ * 2, kMaxPollsPerClockRead);
  else if (elapsedMs > 2.0)
    pollsPerClockRead_ = std::max(pollsPerClockRead_ / 2, 1L);
}

std::optional<Key> WebFrontend::NextKey() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WebFrontend::TakePageKeys() {
  for (int encoded = WebHostTakeKey(); encoded >= 0; encoded = WebHostTakeKey())
    if (const std::optional<Key> key = DecodePageKey(encoded)) keys_.push_back(*key);
}

std::optional<Key> WebFrontend::Poll(const Display& display) {
  if (!keys_.empty()) return NextKey();
  if (--pollsUntilClockRead_ > 0) return std::nullopt;
  const double now = emscripten_get_now();
  AdaptPollsPerClockRead(now - lastClockRead_);
  pollsUntilClockRead_ = pollsPerClockRead_;
  lastClockRead_ = now;
  if (now - lastYield_ < kFrameMs) return std::nullopt;
  Present(display, now);
  WebHostNextTask();
  lastYield_ = lastClockRead_ = emscripten_get_now();
  TakePageKeys();
  return NextKey();
}

Key WebFrontend::Read(const Display& display) {
  WebHostReadBegins();
  TakePageKeys();
  while (keys_.empty()) {
    const double now = emscripten_get_now();
    Present(display, now);
    // Woken by a key; otherwise at the next turn of the cursor or of blinking cells, if shown.
    WebHostWaitForKey(BlinkMatters(display) ? MsToNextBlinkTurn(now) : kIdleWakeMs);
    TakePageKeys();
  }
  lastYield_ = lastClockRead_ = emscripten_get_now();
  return *NextKey();
}

void WebFrontend::Reset() {
  keys_.clear();
  pollsUntilClockRead_ = pollsPerClockRead_ = 1;
  lastClockRead_ = lastYield_ = emscripten_get_now();
}

void WebFrontend::Finish(const Display& display) {
  Present(display, 0);  // the final screen stays, cursor and blinking cells shown
}

void WebFrontend::Present(const Display& display, double now) {
  shownText_ = display.text;
  shownGraphics_ = display.graphicsMode;
  if (!renderer_.Render(display, BlinkPhaseAt(now))) return;
  const CanvasRenderer::RowSpan rows = renderer_.dirtyRows();
  if (rows.count > 0) WebHostPresent(renderer_.pixels().data(), rows.first, rows.count);
}

}  // namespace vampires
