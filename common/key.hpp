#pragma once
#include <cstdint>

namespace vampires {

// What a front-end delivers: one key press, or a request that ends the program.
struct Key {
  enum class Kind : uint8_t {
    Character,  // a key with a character code (Enter 13, Esc 27, ...)
    Extended,   // a key without a character; code is its PC scan code
    Break,      // Ctrl-Break
    End,        // the front-end ends the program; code is the exit status
  };
  Kind kind = Kind::Character;
  uint8_t code = 0;

  static constexpr Key Char(uint8_t c) { return {Kind::Character, c}; }
  static constexpr Key Scan(uint8_t c) { return {Kind::Extended, c}; }
  static constexpr Key CtrlBreak() { return {Kind::Break, 0}; }
  static constexpr Key EndWith(int status) { return {Kind::End, static_cast<uint8_t>(status)}; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Character codes of the control keys the console and the programs look for.
inline constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF10 = 68;
}  // namespace scan

}  // namespace vampires
