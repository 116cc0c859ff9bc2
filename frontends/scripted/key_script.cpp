/*
 * Turns a key script into a list of keys in one pass from left to right. A printable character
 * other than '<' stands for itself; text between '<' and '>' is a key name or a poll count for the
 * key that follows. A count is held until the next key takes it. The first fault ends the parse
 * with an error, so no partial list is returned.
 */
#include "frontends/scripted/key_script.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace vampires {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// Names must match exactly, case included: <esc> is unknown. A literal '<' needs the name "lt"
// because the bare character opens a name.
constexpr std::array<NamedKey, 17> kNamedKeys = {{
    {"Esc", Key::Char(27)},
    {"Enter", Key::Char(13)},
    {"BS", Key::Char(8)},
    {"Tab", Key::Char(9)},
    {"Up", Key::Scan(scan::kUp)},
    {"Down", Key::Scan(scan::kDown)},
    {"Left", Key::Scan(scan::kLeft)},
    {"Right", Key::Scan(scan::kRight)},
    {"Home", Key::Scan(scan::kHome)},
    {"End", Key::Scan(scan::kEnd)},
    {"PgUp", Key::Scan(scan::kPgUp)},
    {"PgDn", Key::Scan(scan::kPgDn)},
    {"Ins", Key::Scan(scan::kIns)},
    {"Del", Key::Scan(scan::kDel)},
    {"Break", Key::CtrlBreak()},
    {"lt", Key::Char('<')},
    {"Space", Key::Char(' ')},
}};

std::optional<Key> LookUpName(std::string_view name) {
  for (const NamedKey& named : kNamedKeys)
    if (named.name == name) return named.key;
  // Control letters give codes 1 to 26: Ctrl-C is 67 - 65 + 1 = 3.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
    return Key::Char(static_cast<uint8_t>(name[5] - 'A' + 1));
  if (name.size() >= 2 && name[0] == 'F') {
    int number = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // The number must fill the rest of the name, so F1x fails, as does F11 by its range. The test
    // on name[1] refuses F01, which from_chars reads as 1.
    if (ec == std::errc() && end == name.data() + name.size() && number >= 1 && number <= 10 &&
        name[1] != '0')
      return Key::Scan(static_cast<uint8_t>(scan::kF1 + number - 1));
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script) {
  std::vector<ScriptedKey> keys;
  std::optional<int> pendingAfter;
  for (std::size_t i = 0; i < script.size();) {
    const char c = script[i];
    if (c != '<') {
      // The casts keep bytes above 127 positive where char is signed, so byte 200 is reported as
      // 200 and not -56.
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
        return Error{"key script: character " + std::to_string(static_cast<unsigned char>(c)) +
                     " at position " + std::to_string(i + 1) +
                     " is not printable; name it, as <Enter>"};
      }
      // The exchange gives the held count to this key and clears it, so the key after it has none.
      keys.push_back(
          {Key::Char(static_cast<uint8_t>(c)), std::exchange(pendingAfter, std::nullopt)});
      ++i;
      continue;
    }
    const std::size_t close = script.find('>', i);
    if (close == std::string_view::npos) {
      return Error{"key script: '<' at position " + std::to_string(i + 1) +
                   " has no closing '>' (a literal '<' is <lt>)"};
    }
    const std::string_view name = script.substr(i + 1, close - i - 1);
    if (name.substr(0, 6) == "after ") {
      int polls = -1;
      const std::string_view digits = name.substr(6);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), polls);
      // Digits only: from_chars would take "-0" as well.
      const bool digitsOnly = !digits.empty() && digits[0] >= '0' && digits[0] <= '9';
      // A count too large for int sets ec and is refused. So is a second count before a key, as in
      // <after 5><after 9>Q, which would otherwise replace the first.
      if (!digitsOnly || ec != std::errc() || end != digits.data() + digits.size() ||
          pendingAfter) {
        return Error{"key script: <" + std::string(name) +
                     "> needs one count of polls, 0 or more, " + "before a key"};
      }
      pendingAfter = polls;
    } else if (const std::optional<Key> key = LookUpName(name)) {
      keys.push_back({*key, std::exchange(pendingAfter, std::nullopt)});
    } else {
      return Error{"key script: unknown key name <" + std::string(name) + ">"};
    }
    i = close + 1;
  }
  // A count still held here, as in Q<after 5>, has no key to delay.
  if (pendingAfter) {
    return Error{"key script: <after N> at the end names no key"};
  }
  return keys;
}

}  // namespace vampires
