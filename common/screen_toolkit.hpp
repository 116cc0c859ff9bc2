#pragma once
#include <cstdint>
#include <string_view>

#include "common/console.hpp"

namespace vampires {

// `text` at (column, row), then a line end.
void WriteLine(Console& con, int column, int row, std::string_view text);

// "+" shows the normal underline cursor; any other sign hides it.
void SwitchCursor(Console& con, char sign);

// A filled box in background `colour` with a black shadow on its right and below it. Row before
// column. Leaves the background black and the cursor at column 1 of row top + height.
void DrawShadowBox(Console& con, int16_t top, int16_t left, int16_t width, int16_t height,
                   int16_t colour);

// First letter white, the rest blue, at (column, row); at most 70 characters. Leaves colour 1.
void DrawHotLetterLine(Console& con, int16_t column, int16_t row, std::string_view text);

}  // namespace vampires
