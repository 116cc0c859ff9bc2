#pragma once
#include <cstdint>
#include <string_view>

namespace vampires {

// The UTF-8 text of a cell's byte as the PC shows it (code page 437): every byte is one glyph of
// one column, the control codes included (byte 0 and 255 show as blanks).
std::string_view Cp437ToUtf8(uint8_t byte);

// The byte of code page 437 that shows `codePoint`, or -1 when the code page has no such glyph.
// Code points below 128 are themselves.
int Cp437FromCodePoint(char32_t codePoint);

}  // namespace vampires
