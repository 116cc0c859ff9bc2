/*
 * Finds the cursor shape among mixed terminal replies by trying each valid-report prefix until a
 * shape in range follows.
 */
#include "frontends/terminal/cursor_shape_query.hpp"

namespace vampires {

std::optional<int> CursorShapeFromReplies(std::string_view replies) {
  static constexpr std::string_view kValid = "\x1bP1$r";
  for (std::size_t at = replies.find(kValid); at != std::string_view::npos;
       at = replies.find(kValid, at + 1)) {
    std::string_view rest = replies.substr(at + kValid.size());
    int shape = 0;
    std::size_t digits = 0;
    // Two digits at most: 12 is read and refused as too large, 123 fails on its leftover digit.
    while (digits < rest.size() && digits < 2 && rest[digits] >= '0' && rest[digits] <= '9')
      shape = shape * 10 + (rest[digits++] - '0');
    rest.remove_prefix(digits);
    // An empty parameter is shape 0, as in every control sequence.
    if (rest.starts_with(" q") && shape <= 6) return shape;
  }
  return std::nullopt;
}

}  // namespace vampires
