#pragma once
#include <optional>
#include <string_view>

namespace vampires {

// DECRQSS for DECSCUSR: asks the terminal for its cursor shape, so that the user's own shape is
// given back at the end instead of the terminal's default. Terminals that know the request answer
// ESC P 1 $ r Ps SP q ESC \ before anything asked after it; others answer ESC P 0 $ r ESC \ or
// nothing at all.
inline constexpr std::string_view kCursorShapeQuery = "\x1bP$q q\x1b\\";

// The shape (0..6) in the first valid DECSCUSR report found in `replies`, if any.
std::optional<int> CursorShapeFromReplies(std::string_view replies);

}  // namespace vampires
