// The terminal's replies to the graphics query:
//  - on any bytes, the means chosen and the completeness test agree with a reference made from the
//    rule (the first device attributes reply ESC [ ? digits and semicolons c ends the answers;
//    kitty when a graphics reply ESC _ G came before it (or came and no attributes did), sixel when
//    its parameters hold 4, braille otherwise), and nothing read after the answers were complete
//    changes the choice;
//  - the sixel limit is the first geometry reply that succeeded (ESC [ ? 2 ; 0 ; width ; height S,
//    each of 1 to 6 digits and not 0), stock xterm's 1000 x 1000 where none did;
//  - VAMPIRES_GRAPHICS=sixel|kitty|braille always wins, any other value is no choice;
//  - replies as terminals send them, in any reads, give the means they stand for and no key when
//    they reach the key decoder (a late answer must never type).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/terminal/graphics_output.hpp"
#include "frontends/terminal/key_decoder.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace vampires {
namespace {

struct ReferenceChoice {
  bool complete = false;
  GraphicsMeans means = GraphicsMeans::Braille;
};

ReferenceChoice Reference(std::string_view replies) {
  for (std::size_t at = 0; at + 3 <= replies.size(); ++at) {
    if (replies.substr(at, 3) != "\x1b[?") continue;
    std::size_t end = at + 3;
    bool sixel = false;
    std::string parameter;
    for (; end < replies.size(); ++end) {
      const char c = replies[end];
      if (c == ';' || c == 'c') {
        sixel = sixel || parameter == "4";
        parameter.clear();
        if (c == 'c') break;
      } else if (c >= '0' && c <= '9') {
        parameter += c;
      } else {
        break;
      }
    }
    if (end == replies.size() || replies[end] != 'c') continue;
    const bool kitty = replies.substr(0, at).find("\x1b_G") != std::string_view::npos;
    return {true, kitty   ? GraphicsMeans::Kitty
                  : sixel ? GraphicsMeans::Sixel
                          : GraphicsMeans::Braille};
  }
  // No attributes in the wait: a graphics reply still says the terminal has the protocol.
  const bool kitty = replies.find("\x1b_G") != std::string_view::npos;
  return {false, kitty ? GraphicsMeans::Kitty : GraphicsMeans::Braille};
}

std::pair<int, int> ReferenceSixelLimit(std::string_view replies) {
  // Each reply split at its semicolons: "2", "0", width, height and its final "S".
  for (std::size_t at = replies.find("\x1b[?"); at != std::string_view::npos;
       at = replies.find("\x1b[?", at + 1)) {
    const std::size_t end = replies.find('S', at);
    if (end == std::string_view::npos) break;
    const std::string_view body = replies.substr(at + 3, end - at - 3);
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
      const std::size_t semicolon = body.find(';', from);
      fields.push_back(body.substr(from, semicolon - from));
      if (semicolon == std::string_view::npos) break;
      from = semicolon + 1;
    }
    const auto number = [](std::string_view field) {
      if (field.empty() || field.size() > 6) return 0;
      int value = 0;
      for (const char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
      }
      return value;
    };
    if (fields.size() == 4 && fields[0] == "2" && fields[1] == "0" && number(fields[2]) > 0 &&
        number(fields[3]) > 0)
      return {number(fields[2]), number(fields[3])};
  }
  return {kAssumedSixelLimit, kAssumedSixelLimit};
}

std::string LimitText(std::pair<int, int> limit) {
  return std::to_string(limit.first) + "x" + std::to_string(limit.second);
}

const char* Name(GraphicsMeans means) {
  switch (means) {
    case GraphicsMeans::Sixel: return "sixel";
    case GraphicsMeans::Kitty: return "kitty";
    case GraphicsMeans::Braille: return "braille";
  }
  return "?";
}

void CheckAnyBytes(std::string_view replies, std::size_t cut) {
  const ReferenceChoice expected = Reference(replies);
  const GraphicsMeans means = ChooseGraphicsMeans(replies, std::nullopt);
  FUZZ_CHECK(GraphicsRepliesComplete(replies) == expected.complete);
  FUZZ_CHECK(means == expected.means,
             std::string("chose ") + Name(means) + ", the rule " + Name(expected.means));
  // The front-end stops reading once the answers are complete: what came later cannot matter.
  const std::string_view prefix = replies.substr(0, cut);
  if (GraphicsRepliesComplete(prefix)) {
    FUZZ_CHECK(expected.complete);
    FUZZ_CHECK(ChooseGraphicsMeans(prefix, std::nullopt) == means);
  }
  const std::pair<int, int> limit = SixelLimitFromReplies(replies);
  const std::pair<int, int> expectedLimit = ReferenceSixelLimit(replies);
  FUZZ_CHECK(limit == expectedLimit,
             "sixel limit " + LimitText(limit) + ", the rule " + LimitText(expectedLimit));
  for (const char* forced : {"sixel", "kitty", "braille"})
    FUZZ_CHECK(std::string(Name(ChooseGraphicsMeans(replies, ParseGraphicsMeans(forced)))) ==
               forced);
  // Other names are refused before any terminal is asked (a usage error).
  for (const char* other : {"", "Sixel", "sixels", "none"})
    FUZZ_CHECK(!ParseGraphicsMeans(other).has_value());
}

// Replies as a terminal sends them, chosen by the input: perhaps a graphics reply, then the device
// attributes, perhaps other answers between.
void CheckWellFormedReplies(const uint8_t* data, std::size_t size) {
  std::string replies;
  bool kitty = false;
  bool sixel = false;
  std::size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  const uint8_t shape = next();
  if (shape & 1) {
    replies += "\x1b_Gi=31;";
    replies += (shape & 2) ? "OK" : "ENOENT:unsupported";
    replies += "\x1b\\";
    kitty = true;
  }
  if (shape & 4) replies += "\x1b]11;rgb:0000/0000/0000\a";  // a colour answer, asked by others
  if (shape & 8) replies += "\x1b[12;40R";                   // a cursor position report
  // The sixel geometry queries' answers: the largest image at all, then the window's share, each
  // perhaps a failure (as a terminal without sixel answers them).
  std::optional<std::pair<int, int>> limit;
  for (const int bit : {16, 32}) {
    if (!(shape & bit)) continue;
    if (shape & (bit << 2)) {
      replies += "\x1b[?2;3;0S";
      continue;
    }
    const auto size = [&] {
      const int high = next();
      return (high << 8 | next()) % 20000 + 1;
    };
    const int width = size();
    const int height = size();
    replies += "\x1b[?2;0;" + std::to_string(width) + ";" + std::to_string(height) + "S";
    if (!limit) limit = std::pair(width, height);
  }
  replies += "\x1b[?";
  const int count = next() % 12 + 1;
  for (int k = 0; k < count; ++k) {
    const int parameter = next() % 64;
    sixel = sixel || parameter == 4;
    if (k > 0) replies += ';';
    replies += std::to_string(parameter);
  }
  replies += 'c';
  const GraphicsMeans expected = kitty   ? GraphicsMeans::Kitty
                                 : sixel ? GraphicsMeans::Sixel
                                         : GraphicsMeans::Braille;
  FUZZ_CHECK(GraphicsRepliesComplete(replies));
  FUZZ_CHECK(ChooseGraphicsMeans(replies, std::nullopt) == expected, replies.substr(1));
  FUZZ_CHECK(SixelLimitFromReplies(replies) ==
                 limit.value_or(std::pair(kAssumedSixelLimit, kAssumedSixelLimit)),
             replies.substr(1));

  KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::size_t at = 0; at < replies.size();) {
    const std::size_t length = next() % 16 + 1;
    decoder.Feed(std::string_view(replies).substr(at, length), keys);
    at += length;
  }
  decoder.Expire(keys);
  FUZZ_CHECK(keys.empty(), std::to_string(keys.size()) + " keys typed by " + replies.substr(1));
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // First byte: where the reading could have stopped early; the rest is what the terminal sent.
  const std::size_t cut = fuzz::TakeByte(data, size);
  vampires::CheckAnyBytes(fuzz::AsText(data, size), cut * size / 255);
  vampires::CheckWellFormedReplies(data, size);
  return 0;
}
