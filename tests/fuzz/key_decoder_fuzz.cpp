// The terminal key decoder on any bytes:
//  - the keys do not depend on how the bytes are split into reads (the input's first bytes choose
//    the read sizes; one read and a byte at a time are checked too);
//  - every key is one a PC keyboard has, and nothing is left waiting once the wait expired, also
//    when it expires between reads;
//  - keys encoded as a terminal sends them, with the terminal's replies among them, decode to
//    exactly those keys.
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/cp437.hpp"
#include "frontends/terminal/key_decoder.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace vampires {
namespace {

std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key key : keys) {
    text += key.kind == Key::Kind::Extended ? 'x' : key.kind == Key::Kind::Break ? 'b' : 'c';
    text += std::to_string(key.code) + ' ';
  }
  return text;
}

std::vector<Key> Decode(const std::vector<std::string_view>& reads) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const std::string_view bytes : reads) decoder.Feed(bytes, keys);
  decoder.Expire(keys);
  FUZZ_CHECK(!decoder.Waiting());
  return keys;
}

bool IsPcScanCode(uint8_t code) {
  return (code >= scan::kF1 && code <= scan::kF10) || code == scan::kHome || code == scan::kUp ||
         code == scan::kPgUp || code == scan::kLeft || code == scan::kRight || code == scan::kEnd ||
         code == scan::kDown || code == scan::kPgDn || code == scan::kIns || code == scan::kDel;
}

void CheckKeysArePcKeys(const std::vector<Key>& keys) {
  for (const Key key : keys) {
    switch (key.kind) {
      case Key::Kind::Character:
        // LF, DEL and Ctrl-C arrive as Enter, Backspace and Ctrl-Break; NUL is no key.
        FUZZ_CHECK(key.code != 0 && key.code != 3 && key.code != 10 && key.code != 127,
                   Describe(keys));
        break;
      case Key::Kind::Extended: FUZZ_CHECK(IsPcScanCode(key.code), Describe(keys)); break;
      case Key::Kind::Break: break;
      case Key::Kind::End:
        FUZZ_CHECK(false, "the decoder never ends the program: " + Describe(keys));
    }
  }
}

void CheckSplitInvariance(const uint8_t* data, std::size_t size) {
  // First byte: how many read sizes follow (0-7), each 1-128 bytes, used in turn.
  const int sizeCount = fuzz::TakeByte(data, size) % 8;
  std::vector<std::size_t> sizes;
  for (int i = 0; i < sizeCount; ++i) sizes.push_back(fuzz::TakeByte(data, size) % 128 + 1);
  const std::string_view bytes = fuzz::AsText(data, size);

  const std::vector<Key> whole = Decode({bytes});
  CheckKeysArePcKeys(whole);
  std::vector<std::string_view> reads;
  std::vector<std::string_view> singles;
  for (std::size_t at = 0, k = 0; at < bytes.size(); ++k) {
    const std::size_t length = sizes.empty() ? bytes.size() : sizes[k % sizes.size()];
    reads.push_back(bytes.substr(at, length));
    at += length;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) singles.push_back(bytes.substr(at, 1));
  FUZZ_CHECK(Describe(Decode(reads)) == Describe(whole), "in one read: " + Describe(whole));
  FUZZ_CHECK(Describe(Decode(singles)) == Describe(whole), "in one read: " + Describe(whole));

  // The wait for the rest of a sequence running out between reads (the input's last byte says
  // after which): whatever is decoded is still PC keys, and nothing waits after an expiry.
  const uint8_t expiries = bytes.empty() ? 0 : static_cast<uint8_t>(bytes.back());
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::size_t k = 0; k < reads.size(); ++k) {
    decoder.Feed(reads[k], keys);
    if ((expiries >> (k % 8)) & 1) {
      decoder.Expire(keys);
      FUZZ_CHECK(!decoder.Waiting());
    }
  }
  decoder.Expire(keys);
  FUZZ_CHECK(!decoder.Waiting());
  CheckKeysArePcKeys(keys);
}

// One key, or a terminal reply, as a terminal sends it; the key it must decode to (if any) is
// appended to `expected`.
void AppendEncoded(uint8_t choice, uint8_t detail, std::string& bytes, std::vector<Key>& expected) {
  struct Sequence {
    const char* bytes;
    Key key;
  };
  static const Sequence kSequences[] = {
      {"\x1b[A", Key::Scan(scan::kUp)},
      {"\x1bOB", Key::Scan(scan::kDown)},
      {"\x1b[1;5C", Key::Scan(scan::kRight)},
      {"\x1b[D", Key::Scan(scan::kLeft)},
      {"\x1b[H", Key::Scan(scan::kHome)},
      {"\x1b[4~", Key::Scan(scan::kEnd)},
      {"\x1b[5~", Key::Scan(scan::kPgUp)},
      {"\x1b[6;2~", Key::Scan(scan::kPgDn)},
      {"\x1b[2~", Key::Scan(scan::kIns)},
      {"\x1b[3~", Key::Scan(scan::kDel)},
      {"\x1bOP", Key::Scan(scan::kF1)},
      {"\x1b[[B", Key::Scan(scan::kF1 + 1)},
      {"\x1b[13~", Key::Scan(scan::kF1 + 2)},
      {"\x1b[21~", Key::Scan(scan::kF10)},
      {"\x1bOM", Key::Char(13)},
      {"\r", Key::Char(13)},
      {"\x7f", Key::Char(8)},
      {"\x03", Key::CtrlBreak()},
  };
  static const char* const kReplies[] = {
      "\x1b[?62;4;22c",      "\x1b_Gi=31;OK\x1b\\", "\x1bP1$r0m\x1b\\",
      "\x1b]11;rgb:0/0/0\a", "\x1b[?1;0;1024S",     "\x1b[24;80R",
  };
  constexpr int kSequenceCount = sizeof kSequences / sizeof kSequences[0];
  constexpr int kReplyCount = sizeof kReplies / sizeof kReplies[0];
  switch (choice % 4) {
    case 0: {  // a printable character
      const char c = static_cast<char>(0x20 + detail % 95);
      bytes += c;
      expected.push_back(Key::Char(static_cast<uint8_t>(c)));
      return;
    }
    case 1: {  // a key of the code page's upper half, typed as UTF-8
      const uint8_t cp437 = static_cast<uint8_t>(0x80 + detail % 127);  // 255 shows as a blank
      bytes += Cp437ToUtf8(cp437);
      expected.push_back(Key::Char(cp437));
      return;
    }
    case 2: {
      const Sequence& sequence = kSequences[detail % kSequenceCount];
      bytes += sequence.bytes;
      expected.push_back(sequence.key);
      return;
    }
    default: {  // a reply to a query, or a long one that no terminal sends as a key
      if (detail % 8 == 7) {
        bytes += "\x1b[?" + std::string(60 + detail, '1') + "c";
      } else {
        bytes += kReplies[detail % kReplyCount];
      }
      return;
    }
  }
}

void CheckEncodedKeysComeBack(const uint8_t* data, std::size_t size) {
  std::string bytes;
  std::vector<Key> expected;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    AppendEncoded(data[i], data[i + 1], bytes, expected);
  const std::vector<Key> keys = Decode({bytes});
  FUZZ_CHECK(Describe(keys) == Describe(expected), "got " + Describe(keys));
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vampires::CheckSplitInvariance(data, size);
  vampires::CheckEncodedKeysComeBack(data, size);
  return 0;
}
