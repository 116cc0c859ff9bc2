#include "frontends/terminal/key_decoder.hpp"

#include <algorithm>
#include <optional>

#include "common/key.hpp"
#include "frontends/terminal/cp437.hpp"

namespace vampires {

namespace {

// A CSI sequence longer than this is noise (or a reply we do not read); it is skipped to its end.
constexpr std::size_t kMaxSequence = 64;
// Strings (DCS, OSC, APC, PM, SOS) are replies to queries; kept at most this long while waiting,
// skipped to their end beyond it.
constexpr std::size_t kMaxString = 4096;

constexpr bool IsCsiParameter(char c) {
  return static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) <= 0x3F;
}
constexpr bool IsCsiFinal(char c) {
  return static_cast<uint8_t>(c) >= 0x40 && static_cast<uint8_t>(c) <= 0x7E;
}

std::optional<uint8_t> ScanForFinal(char final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': return scan::kF1;
    case 'Q': return static_cast<uint8_t>(scan::kF1 + 1);
    case 'R': return static_cast<uint8_t>(scan::kF1 + 2);
    case 'S': return static_cast<uint8_t>(scan::kF1 + 3);
    default: return std::nullopt;
  }
}

// ESC [ n ~ : the editing keys and the function keys by number.
std::optional<uint8_t> ScanForTilde(int number) {
  switch (number) {
    case 1:
    case 7: return scan::kHome;  // 7 and 8: rxvt
    case 2: return scan::kIns;
    case 3: return scan::kDel;
    case 4:
    case 8: return scan::kEnd;
    case 5: return scan::kPgUp;
    case 6: return scan::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<uint8_t>(scan::kF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<uint8_t>(scan::kF1 + 5 + number - 17);
    default: return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<Key>& keys) {
  pending_.append(bytes);
  DecodePending(keys);
}

void KeyDecoder::DecodePending(std::vector<Key>& keys) {
  while (!pending_.empty()) {
    if (skip_ != Skip::None) {
      SkipNoise();
    } else if (DecodeOne(keys) == Step::NeedMore) {
      return;
    }
  }
}

void KeyDecoder::SkipNoise() {
  std::size_t i = 0;
  if (skip_ == Skip::CsiParameters) {
    while (i < pending_.size() && IsCsiParameter(pending_[i])) ++i;
    if (i < pending_.size()) {
      // The final byte ends the sequence; anything else ends it too and is decoded afresh.
      if (IsCsiFinal(pending_[i])) ++i;
      skip_ = Skip::None;
    }
  } else {
    while (i < pending_.size() && skip_ != Skip::None) {
      const char c = pending_[i++];
      if (c == '\a' || (c == '\\' && skip_ == Skip::StringEsc)) {
        skip_ = Skip::None;
      } else {
        skip_ = c == kEsc ? Skip::StringEsc : Skip::String;
      }
    }
  }
  Consume(i);
}

void KeyDecoder::Expire(std::vector<Key>& keys) {
  for (;;) {
    skip_ = Skip::None;  // the rest of a skipped sequence never came
    if (pending_.empty()) return;
    // An unfinished sequence waits at the front.
    const auto first = static_cast<uint8_t>(pending_[0]);
    if (first == kEsc) {
      // The Esc key itself; what followed it is decoded afresh as typed keys (which may start a
      // sequence of their own, skipped or unfinished in turn).
      keys.push_back(Key::Char(27));
      Consume(1);
    } else if (first >= 0x80) {
      Consume(1);  // an unfinished UTF-8 character
    }
    DecodePending(keys);
  }
}

KeyDecoder::Step KeyDecoder::DecodeOne(std::vector<Key>& keys) {
  const auto byte = static_cast<uint8_t>(pending_[0]);
  if (byte == kEsc) return DecodeEscape(keys);
  if (byte >= 0x80) return DecodeUtf8(keys);
  Consume(1);
  switch (byte) {
    case 0: return Step::Done;  // Ctrl-Space: no key of the PC's
    case 3:
      keys.push_back(Key::CtrlBreak());  // only arrives when the terminal does not raise SIGINT
      return Step::Done;
    case 10: keys.push_back(Key::Char(13)); return Step::Done;
    case 127: keys.push_back(Key::Char(8)); return Step::Done;
    default: keys.push_back(Key::Char(byte)); return Step::Done;
  }
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::vector<Key>& keys) {
  if (pending_.size() < 2) return Step::NeedMore;
  const char second = pending_[1];
  switch (second) {
    case '[': return DecodeCsi(keys);
    case 'O': {
      if (pending_.size() < 3) return Step::NeedMore;
      const char final = pending_[2];
      if (final == kEsc) {
        keys.push_back(Key::Char(27));  // Esc, then O typed, then a fresh Esc
        keys.push_back(Key::Char('O'));
        Consume(2);
        return Step::Done;
      }
      Consume(3);
      if (final == 'M') {
        keys.push_back(Key::Char(13));  // keypad Enter in application mode
      } else if (const auto code = ScanForFinal(final)) {
        keys.push_back(Key::Scan(*code));
      }
      return Step::Done;
    }
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': {
      // A string up to ST (ESC \) or BEL: a terminal's reply, never a key.
      const std::size_t scanned = std::min(pending_.size(), kMaxString);
      for (std::size_t i = 2; i < scanned; ++i) {
        if (pending_[i] == '\a') {
          Consume(i + 1);
          return Step::Done;
        }
        if (pending_[i] == kEsc && i + 1 < pending_.size() && pending_[i + 1] == '\\') {
          Consume(i + 2);
          return Step::Done;
        }
      }
      if (scanned < kMaxString) return Step::NeedMore;
      // Too long to keep: the rest is skipped as it comes. Judged on the first kMaxString bytes
      // only, so the outcome is the same however the string arrives.
      skip_ = pending_[kMaxString - 1] == kEsc ? Skip::StringEsc : Skip::String;
      Consume(kMaxString);
      return Step::Done;
    }
    default:
      // Esc followed by anything else (Alt+key, or Esc typed quickly before a key): the Esc key,
      // then the rest as it comes.
      keys.push_back(Key::Char(27));
      Consume(1);
      return Step::Done;
  }
}

KeyDecoder::Step KeyDecoder::DecodeCsi(std::vector<Key>& keys) {
  // The Linux console's function keys: ESC [ [ A .. ESC [ [ E.
  if (pending_.size() >= 3 && pending_[2] == '[') {
    if (pending_.size() < 4) return Step::NeedMore;
    const char letter = pending_[3];
    Consume(4);
    if (letter >= 'A' && letter <= 'E')
      keys.push_back(Key::Scan(static_cast<uint8_t>(scan::kF1 + letter - 'A')));
    return Step::Done;
  }
  std::size_t i = 2;
  while (i < pending_.size() && i < kMaxSequence && IsCsiParameter(pending_[i])) ++i;
  if (i == kMaxSequence) {
    // Too long to keep: the rest of its parameters and its final byte are skipped as they come.
    Consume(i);
    skip_ = Skip::CsiParameters;
    return Step::Done;
  }
  if (i >= pending_.size()) return Step::NeedMore;
  const auto final = static_cast<uint8_t>(pending_[i]);
  if (!IsCsiFinal(pending_[i])) {
    // Not a CSI sequence after all: drop the introducer and carry on with what follows.
    Consume(2);
    return Step::Done;
  }
  const std::string_view params(pending_.data() + 2, i - 2);
  const bool privateReply = !params.empty() && params[0] >= '<' && params[0] <= '?';
  std::optional<uint8_t> code;
  if (!privateReply) {
    // The first number; modifiers (";5" for Ctrl, ...) after it are dropped.
    int number = 0;
    bool hasNumber = false;
    for (char c : params) {
      if (c < '0' || c > '9') break;
      number = number * 10 + (c - '0');
      hasNumber = true;
      if (number > 1000) break;
    }
    if (final == '~') {
      if (hasNumber) code = ScanForTilde(number);
    } else if (!hasNumber || number == 1) {
      code = ScanForFinal(static_cast<char>(final));
    }
  }
  Consume(i + 1);
  if (code) keys.push_back(Key::Scan(*code));
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(std::vector<Key>& keys) {
  const auto lead = static_cast<uint8_t>(pending_[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    Consume(1);  // a stray continuation byte or an invalid lead byte
    return Step::Done;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) return Step::NeedMore;
    const auto next = static_cast<uint8_t>(pending_[i]);
    if ((next & 0xC0) != 0x80) {
      Consume(i);  // broken off: drop what came so far, decode the next byte afresh
      return Step::Done;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  Consume(length);
  const int byte = Cp437FromCodePoint(codePoint);
  if (byte >= 0x80) keys.push_back(Key::Char(static_cast<uint8_t>(byte)));
  return Step::Done;
}

}  // namespace vampires
