#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/program_runner.hpp"
#include "common/console.hpp"
#include "frontends/scripted/scripted_frontend.hpp"

namespace vampires::testing {

// One whole program run through the scripted front-end, with every screen kept.
struct ScriptedResult {
  int status = 0;
  std::string message;  // a run-time error's text
  std::vector<CapturedScreen> screens;
  long polls = 0;
  std::size_t keysLeft = 0;
  const CapturedScreen& last() const { return screens.back(); }
  const TextScreen& lastText() const { return screens.back().text; }
};

// Runs `body` on the key script `keys` (the --keys syntax); fails the test on a bad script.
ScriptedResult RunScripted(const ProgramBody& body, std::string_view keys);

// The cells from (column, row) hold `text`, each with attribute `attr` (when given).
::testing::AssertionResult CellsAre(const TextScreen& screen, int column, int row,
                                    std::string_view text, int attr = -1);
// Every cell of the rectangle has attribute `attr`.
::testing::AssertionResult AttrsAre(const TextScreen& screen, int left, int top, int right,
                                    int bottom, int attr);

// A console over a scripted front-end, for unit tests of console rules and procedures that draw.
// Runs `action` and returns how it ended the program (status and message), or status -1 when it
// did not end it.
inline ProgramEnd EndOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return ProgramEnd{-1, "no run-time error"};
}

class ConsoleFixture {
 public:
  explicit ConsoleFixture(std::string_view keys = "");
  Console& con() { return console_; }
  const TextScreen& screen() const { return console_.screen(); }
  ScriptedFrontend& frontend() { return frontend_; }

 private:
  ScriptedFrontend frontend_;
  Console console_;
};

}  // namespace vampires::testing
