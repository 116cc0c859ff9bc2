#include "tests/support/scripted_run.hpp"

#include <cstdio>
#include <sstream>

namespace vampires::testing {

namespace {
std::vector<ScriptedKey> ParseOrFail(std::string_view keys) {
  auto script = ParseKeyScript(keys);
  if (!script) {
    ADD_FAILURE() << "bad key script '" << keys << "': " << script.error();
    return {};
  }
  return *script;
}
}  // namespace

ScriptedResult RunScripted(const ProgramBody& body, std::string_view keys) {
  ScriptedFrontend frontend(ParseOrFail(keys), ScriptedFrontend::Options{std::nullopt, true});
  const RunOutcome outcome = RunOnFrontend(frontend, body);
  return {outcome.status, outcome.message, frontend.screens(), frontend.pollCount(),
          frontend.keysLeft()};
}

::testing::AssertionResult CellsAre(const TextScreen& screen, int column, int row,
                                    std::string_view text, int attr) {
  const std::string actual = screen.Text(column, row, static_cast<int>(text.size()));
  if (actual != text)
    return ::testing::AssertionFailure()
           << "at (" << column << "," << row << ") expected \"" << text
           << "\" but the screen shows \"" << actual << "\"\n  row " << row << ": \""
           << screen.RowText(row) << "\"";
  if (attr >= 0) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      if (screen.At(c, row).attr != attr) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "cell (%d,%d) '%c' has attribute %02x, expected %02x", c,
                      row, screen.At(c, row).ch, screen.At(c, row).attr, attr);
        return ::testing::AssertionFailure() << buf;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AttrsAre(const TextScreen& screen, int left, int top, int right,
                                    int bottom, int attr) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      if (screen.At(column, row).attr != attr) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "cell (%d,%d) has attribute %02x, expected %02x", column,
                      row, screen.At(column, row).attr, attr);
        return ::testing::AssertionFailure() << buf;
      }
  return ::testing::AssertionSuccess();
}

ConsoleFixture::ConsoleFixture(std::string_view keys)
    : frontend_(ParseOrFail(keys), ScriptedFrontend::Options{std::nullopt, true}),
      console_(frontend_) {}

}  // namespace vampires::testing
