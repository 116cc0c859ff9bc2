/*
 * Builds the sequences that carry numbers, appending to the caller's string.
 */
#include "frontends/terminal/escape_sequences.hpp"

#include <charconv>

namespace vampires::esc {

void AppendNumber(int value, std::string& out) {
  // The longest 32-bit int takes 11 characters, so to_chars has room.
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendMoveTo(int column, int row, std::string& out) {
  out += kCsi;
  // The sequence wants the row first, unlike this function's parameters.
  AppendNumber(row, out);
  out += ';';
  AppendNumber(column, out);
  out += 'H';
}

void AppendCursorShape(int shape, std::string& out) {
  out += kCsi;
  AppendNumber(shape, out);
  out += " q";
}

void AppendWindowSizeRequest(int columns, int rows, std::string& out) {
  out += kCsi;
  out += "8;";
  AppendNumber(rows, out);
  out += ';';
  AppendNumber(columns, out);
  out += 't';
}

}  // namespace vampires::esc
