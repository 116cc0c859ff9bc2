// The --keys parser against a reference made from the documented syntax alone (printable
// characters for themselves, <Name> for the named keys, <after N> before a key), and in a round
// trip: any list of keys written in that syntax parses back to itself.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontends/scripted/key_script.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace vampires {
namespace {

const std::map<std::string, Key, std::less<>>& NamedKeys() {
  static const auto* const names = [] {
    auto* table = new std::map<std::string, Key, std::less<>>{
        {"Esc", Key::Char(27)},
        {"Enter", Key::Char(13)},
        {"BS", Key::Char(8)},
        {"Tab", Key::Char(9)},
        {"Space", Key::Char(' ')},
        {"lt", Key::Char('<')},
        {"Break", Key::CtrlBreak()},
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
    };
    for (int i = 1; i <= 10; ++i) {
      std::string name = "F";
      name += std::to_string(i);
      table->emplace(name, Key::Scan(static_cast<uint8_t>(scan::kF1 + i - 1)));
    }
    std::string ctrl = "Ctrl-?";
    for (char c = 'A'; c <= 'Z'; ++c) {
      ctrl.back() = c;
      table->emplace(ctrl, Key::Char(static_cast<uint8_t>(c - 'A' + 1)));
    }
    return table;
  }();
  return *names;
}

// Nothing when the script breaks the syntax.
std::optional<std::vector<ScriptedKey>> Reference(std::string_view script) {
  std::vector<ScriptedKey> keys;
  std::optional<int> after;
  while (!script.empty()) {
    if (script[0] != '<') {
      if (script[0] < 32 || script[0] > 126) return std::nullopt;
      keys.push_back({Key::Char(static_cast<uint8_t>(script[0])), after});
      after.reset();
      script.remove_prefix(1);
      continue;
    }
    const std::size_t close = script.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = script.substr(1, close - 1);
    script.remove_prefix(close + 1);
    if (name.starts_with("after ")) {
      const std::string_view digits = name.substr(6);
      if (after || digits.empty()) return std::nullopt;
      long long count = 0;
      for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        count = std::min(count * 10 + (c - '0'), (1LL << 40));  // leading zeros count for nothing
      }
      if (count > INT32_MAX) return std::nullopt;
      after = static_cast<int>(count);
      continue;
    }
    const auto named = NamedKeys().find(name);
    if (named == NamedKeys().end()) return std::nullopt;
    keys.push_back({named->second, after});
    after.reset();
  }
  if (after) return std::nullopt;
  return keys;
}

std::string Describe(const std::optional<std::vector<ScriptedKey>>& keys) {
  if (!keys) return "a fault";
  std::string text;
  for (const ScriptedKey& key : *keys) {
    if (key.afterPolls) text += "after " + std::to_string(*key.afterPolls) + ":";
    text +=
        std::to_string(static_cast<int>(key.key.kind)) + "/" + std::to_string(key.key.code) + " ";
  }
  return text;
}

// A key list from the input, written in the script syntax, its spelling chosen by the input too.
std::string WriteScript(const uint8_t* data, std::size_t size, std::vector<ScriptedKey>& keys) {
  std::vector<std::pair<std::string, Key>> names(NamedKeys().begin(), NamedKeys().end());
  std::string script;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::optional<int> after;
    if (data[i] & 0x80) {
      after = data[i + 1] * 1000 + data[i];
      script += "<after " + std::to_string(*after) + ">";
    }
    if (data[i] & 0x40) {
      const auto& [name, key] = names[data[i + 1] % names.size()];
      script += "<" + name + ">";
      keys.push_back({key, after});
    } else {
      const char c = static_cast<char>(32 + data[i + 1] % 95);
      if (c == '<') {
        script += "<lt>";
      } else {
        script += c;
      }
      keys.push_back({Key::Char(static_cast<uint8_t>(c)), after});
    }
  }
  return script;
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  const std::string_view script = fuzz::AsText(data, size);
  const Result<std::vector<ScriptedKey>> result = ParseKeyScript(script);
  const std::string error = result ? std::string() : result.error();
  const std::optional<std::vector<ScriptedKey>> parsed =
      result ? std::optional(*result) : std::nullopt;
  const std::optional<std::vector<ScriptedKey>> expected = Reference(script);
  FUZZ_CHECK(
      Describe(parsed) == Describe(expected),
      "parsed " + Describe(parsed) + " (" + error + "); the syntax gives " + Describe(expected));
  FUZZ_CHECK(result || !error.empty(), "a fault says what it is");

  std::vector<ScriptedKey> keys;
  const std::string written = WriteScript(data, size, keys);
  const Result<std::vector<ScriptedKey>> reread = ParseKeyScript(written);
  FUZZ_CHECK(reread && *reread == keys, written + ": " + (reread ? "" : reread.error()));
  return 0;
}
