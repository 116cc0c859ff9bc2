/*
 * Formats work and time figures and redraws one terminal line in place. Update limits how often
 * that happens, while Leave forces a last drawing; both go through Draw, which sets the `shown_`
 * flag that tells Clear and Leave whether there is a line to erase or end.
 */
#include "vampgen/run/progress_line.hpp"

#include <cstdio>
#include <ostream>
#include <string>

namespace vampires::vampgen {

std::string PercentText(std::uint64_t done, std::uint64_t total) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%",
                total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 0.0);
  return text;
}

std::string DurationText(double seconds) {
  char text[48];
  // From 0.995 two decimals would round up to "1.00 s", so the one-decimal form takes over there.
  if (seconds < 0.995) {
    // Hundredths below a second: small work would read "0.0 s".
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else if (seconds < 3600) {
    const auto s = static_cast<long long>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
  } else if (seconds < 3 * 86400) {
    const auto m = static_cast<long long>(seconds / 60 + 0.5);
    std::snprintf(text, sizeof text, "%lld h %02lld min", m / 60, m % 60);
  } else {
    std::snprintf(text, sizeof text, "%.1f days", seconds / 86400);
  }
  return text;
}

ProgressLine::ProgressLine(std::ostream& err, bool enabled)
    : err_(err), enabled_(enabled), start_(Clock::now()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Clear() {
  if (shown_) err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total, std::uint64_t before) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250))
    return;
  Draw(done, total, before, now);
}

void ProgressLine::Leave(std::uint64_t done, std::uint64_t total, std::uint64_t before) {
  if (!shown_) return;
  Draw(done, total, before, Clock::now());
  err_ << '\n' << std::flush;
  shown_ = false;
}

void ProgressLine::Draw(std::uint64_t done, std::uint64_t total, std::uint64_t before,
                        Clock::time_point now) {
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // A `done` below `before` would wrap around in unsigned subtraction, so it counts as no work.
  const double thisRun = static_cast<double>(done > before ? done - before : 0);
  const double rate = seconds > 0 ? thisRun / seconds : 0;
  std::string line = "\r";
  const std::string percent = PercentText(done, total);
  // Padded to the width of "100.0%", so "42.7%" gets one space and the rate stays in its column.
  line.append(percent.size() < 6 ? 6 - percent.size() : 0, ' ');
  line += percent;
  char part[64];
  std::snprintf(part, sizeof part, "  %.1f M pairs/s", rate / 1e6);
  line += part;
  // `total >= done` keeps the subtraction from wrapping, and a positive rate avoids dividing by
  // zero: 6000 M pairs left at 100 M/s give 60 s, "1 min 00 s".
  if (seconds >= 5.0 && rate > 0 && total >= done) {
    line += "  about " + DurationText(static_cast<double>(total - done) / rate) + " left";
  }
  // The carriage return only moves the cursor, so the erase removes the tail of a longer line
  // drawn before.
  err_ << line << "\x1b[K" << std::flush;
  shown_ = true;
}

}  // namespace vampires::vampgen
