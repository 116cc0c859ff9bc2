/*
 * Plays a list of keys into a program and records its screens. Poll and Read take keys from the
 * same position, next_, so a key is typed once, by whichever call reaches it first. Read and
 * Finish pass through Capture, which numbers the screen and keeps or writes it; Poll records
 * nothing. A failed write sets screenLost_, and Read then ends the run.
 */
#include "frontends/scripted/scripted_frontend.hpp"

#include <cstdio>
#include <iostream>

#include "common/exit_status.hpp"
#include "frontends/scripted/screen_dump.hpp"

namespace vampires {

ScriptedFrontend::ScriptedFrontend(std::vector<ScriptedKey> keys, Options options)
    : keys_(std::move(keys)), options_(std::move(options)) {}

std::optional<Key> ScriptedFrontend::Poll(const Display&) {
  ++pollCount_;
  // A key without afterPolls is left for Read, and holds back the keys behind it.
  if (next_ >= keys_.size() || !keys_[next_].afterPolls) return std::nullopt;
  // With afterPolls 2, two polls come back empty and the third gives the key.
  if (pollsLeft_ < 0) pollsLeft_ = *keys_[next_].afterPolls;
  if (pollsLeft_ > 0) {
    --pollsLeft_;
    return std::nullopt;
  }
  pollsLeft_ = -1;
  return keys_[next_++].key;
}

Key ScriptedFrontend::Read(const Display& display) {
  // Captured before the test, so losing this very screen ends the run in this call.
  Capture(display);
  if (screenLost_) return Key::EndWith(kStatusScreenNotWritten);
  if (next_ >= keys_.size()) {
    std::cerr << "keys ran out\n";
    return Key::EndWith(kStatusKeysRanOut);
  }
  pollsLeft_ = -1;
  return keys_[next_++].key;
}

void ScriptedFrontend::Finish(const Display& display) { Capture(display); }

void ScriptedFrontend::Capture(const Display& display) {
  ++screenNumber_;
  if (options_.keepScreens) {
    CapturedScreen shot{display.graphicsMode, display.text, std::nullopt};
    if (display.graphicsMode) shot.framebuffer = display.graphics;
    screens_.push_back(std::move(shot));
  }
  if (!options_.screensDir || screenLost_) return;
  char name[16];
  std::snprintf(name, sizeof name, "%04d", screenNumber_);
  const std::filesystem::path base = *options_.screensDir / name;
  const Status written = display.graphicsMode
                             ? WritePng(display.graphics, base.string() + ".png")
                             : WriteTextScreen(display.text, base.string() + ".txt");
  if (!written) {
    // A run for automation must not seem to have gone well with screens missing: it ends here.
    std::cerr << "screens: " << written.error() << "; the run ends here\n";
    screenLost_ = true;
  }
}

}  // namespace vampires
