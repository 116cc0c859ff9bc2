#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/frontend.hpp"
#include "frontends/scripted/key_script.hpp"

namespace vampires {

// A screen as a scripted run saw it when the program waited for a key (or at the end).
struct CapturedScreen {
  bool graphics = false;
  TextScreen text;
  std::optional<Framebuffer> framebuffer;  // only for graphics screens
};

// Runs a program without a terminal: each key of the script is typed when the program next waits
// for a key, or after a number of empty polls. When the keys run out the program ends with
// status 3.
class ScriptedFrontend : public Frontend {
 public:
  struct Options {
    std::optional<std::filesystem::path> screensDir;  // writes NNNN.txt / NNNN.png there
    bool keepScreens = false;                         // keeps them in memory, for tests
  };

  ScriptedFrontend(std::vector<ScriptedKey> keys, Options options);

  std::optional<Key> Poll(const Display& display) override;
  Key Read(const Display& display) override;
  void Finish(const Display& display) override;

  const std::vector<CapturedScreen>& screens() const { return screens_; }
  std::size_t keysLeft() const { return keys_.size() - next_; }
  long pollCount() const { return pollCount_; }
  // True once a screen could not be written to the screens folder. The run then ends with
  // kStatusScreenNotWritten at its next wait; a last screen lost at the end changes the status
  // through the runner.
  bool screenLost() const { return screenLost_; }

 private:
  void Capture(const Display& display);

  std::vector<ScriptedKey> keys_;
  std::size_t next_ = 0;
  int pollsLeft_ = -1;  // empty polls still to go for the next key; -1: not counting yet
  long pollCount_ = 0;
  Options options_;
  int screenNumber_ = 0;
  bool screenLost_ = false;  // a screen could not be written: the run ends
  std::vector<CapturedScreen> screens_;
};

}  // namespace vampires
