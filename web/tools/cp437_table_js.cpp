// Writes the page's code page 437 table (js/cp437_table.js) from the terminal front-end's own
// (Cp437ToUtf8), so that the two never differ. Built for node with emscripten and run by the web
// build:   node cp437_table_js.js OUT_JS
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontends/terminal/cp437.hpp"

namespace {

// The one code point of a glyph's UTF-8 (every glyph of the code page is one, below U+10000).
char32_t CodePointOf(std::string_view utf8) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(utf8[i])); };
  if (utf8.size() == 1) return byte(0);
  if (utf8.size() == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
  return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

// The glyph in a JavaScript string literal between single quotes: printable ASCII as itself,
// anything else as \uXXXX.
std::string Escaped(char32_t codePoint) {
  if (codePoint == '\'' || codePoint == '\\') return std::string("\\") + static_cast<char>(codePoint);
  if (codePoint >= ' ' && codePoint <= '~') return std::string(1, static_cast<char>(codePoint));
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp437_table_js OUT_JS\n");
    return 2;
  }
  std::string module =
      "// Written by the build from the table of frontends/terminal/cp437.cpp: edit that one.\n"
      "// Code page 437: the character each byte shows (0x01-0x1F and 0x7F are the PC's pictures for the\n"
      "// control codes; 0x00 and 0xFF show as blanks).\n"
      "export const CP437 = [\n";
  for (int row = 0; row < 16; ++row) {
    module += "  '";
    for (int column = 0; column < 16; ++column)
      module += Escaped(CodePointOf(vampires::Cp437ToUtf8(static_cast<uint8_t>(row * 16 + column))));
    module += "',\n";
  }
  module += "].join('');\n";
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out || std::fputs(module.c_str(), out) < 0 || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
