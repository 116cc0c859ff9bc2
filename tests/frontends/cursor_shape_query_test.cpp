/*
 * Feeds strings of terminal replies to CursorShapeFromReplies and checks which cursor shape, if
 * any, it finds, with no terminal involved.
 */
#include "frontends/terminal/cursor_shape_query.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vampires {
namespace {

TEST(CursorShapeQuery, TheShapeComesFromAValidReportAmongTheOtherReplies) {
  struct Case {
    const char* what;
    std::string replies;
    std::optional<int> shape;
  };
  // A usable report starts with 1$r and ends with a blank, q and the string terminator. Shapes 7
  // and 9 are refused while 0 and 6 pass. A refused report does not end the search, as the last
  // case shows.
  const std::vector<Case> cases = {
      {"a steady block", "\x1bP1$r2 q\x1b\\", 2},
      {"an empty parameter is 0", "\x1bP1$r q\x1b\\", 0},
      {"before the device attributes", "\x1bP1$r6 q\x1b\\\x1b[?62;4c", 6},
      {"after a kitty reply", "\x1b_Gi=31;OK\x1b\\\x1bP1$r3 q\x1b\\\x1b[?62c", 3},
      {"the request not known", "\x1bP0$r\x1b\\\x1b[?62c", std::nullopt},
      {"another setting reported", "\x1bP1$r0m\x1b\\", std::nullopt},
      {"a shape no terminal has", "\x1bP1$r7 q\x1b\\", std::nullopt},
      {"too many digits", "\x1bP1$r123 q\x1b\\", std::nullopt},
      {"cut off", "\x1bP1$r4", std::nullopt},
      {"nothing", "", std::nullopt},
      {"a bad report, then a good one", "\x1bP1$r9 q\x1b\\\x1bP1$r1 q\x1b\\", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CursorShapeFromReplies(c.replies), c.shape);
  }
}

}  // namespace
}  // namespace vampires
