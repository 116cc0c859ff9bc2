/*
 * Feeds a KeyDecoder the bytes a terminal would send and compares the keys that come out. Feed
 * appends finished keys to a vector and holds back an unfinished sequence, Waiting tells whether
 * something is held back, and Expire settles it as if the wait for more bytes had run out. No
 * clock or terminal is involved, so a case depends just on the bytes and on where one read ends
 * and the next begins. Long sequences get tests of their own, since they are skipped and not
 * typed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.hpp"

namespace vampires {
namespace {

// Turns keys into text so that a failed comparison can be read: the letter a followed by F5 gives
// "c97 x63", with c for a character code and x for a scan code.
std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key key : keys) {
    if (!text.empty()) text += ' ';
    switch (key.kind) {
      case Key::Kind::Character: text.append("c").append(std::to_string(key.code)); break;
      case Key::Kind::Extended: text.append("x").append(std::to_string(key.code)); break;
      case Key::Kind::Break: text += "break"; break;
      case Key::Kind::End: text.append("end").append(std::to_string(key.code)); break;
    }
  }
  return text;
}

constexpr Key C(uint8_t code) { return Key::Char(code); }
constexpr Key X(uint8_t code) { return Key::Scan(code); }

// One row of the table. The split into reads is part of the input, because a sequence cut in two
// must give the same key as a whole one.
struct Case {
  const char* what;
  std::vector<std::string> reads;  // each string one read() from the terminal
  std::vector<Key> keys;           // once all bytes are in and the wait expired
  bool waitsBeforeExpiry = false;  // the decoder still waits after the last read
};

TEST(KeyDecoder, TableOfTerminalInput) {
  const std::vector<Case> cases = {
      {"plain letters", {"aZ9 "}, {C('a'), C('Z'), C('9'), C(' ')}},
      {"Enter as CR", {"\r"}, {C(13)}},
      {"Enter as LF", {"\n"}, {C(13)}},
      {"Backspace as DEL", {"\x7f"}, {C(8)}},
      {"Backspace as BS", {"\b"}, {C(8)}},
      {"Ctrl-A, Ctrl-S, Ctrl-Q, Tab", {"\x01\x13\x11\t"}, {C(1), C(19), C(17), C(9)}},
      {"Ctrl-C arriving as a byte", {"\x03"}, {Key::CtrlBreak()}},
      {"NUL is no key", {std::string(1, '\0') + "a"}, {C('a')}},
      {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {X(72), X(80), X(77), X(75)}},
      {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {X(72), X(80), X(77), X(75)}},
      {"Home forms", {"\x1b[1~\x1b[H\x1bOH\x1b[7~"}, {X(71), X(71), X(71), X(71)}},
      {"End forms", {"\x1b[4~\x1b[F\x1bOF\x1b[8~"}, {X(79), X(79), X(79), X(79)}},
      {"Ins Del PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {X(82), X(83), X(73), X(81)}},
      {"F1-F4 in SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {X(59), X(60), X(61), X(62)}},
      {"F1-F5 in CSI",
       {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
       {X(59), X(60), X(61), X(62), X(63)}},
      {"F6-F10 in CSI",
       {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
       {X(64), X(65), X(66), X(67), X(68)}},
      {"F1-F5 of the Linux console", {"\x1b[[A\x1b[[E"}, {X(59), X(63)}},
      {"modifiers dropped",
       {"\x1b[1;5A\x1b[1;2P\x1b[3;5~\x1b[15;3~"},
       {X(72), X(59), X(83), X(63)}},
      {"F11, F12 and unknown CSI ignored", {"\x1b[23~\x1b[24~\x1b[Z\x1b[Ix"}, {C('x')}},
      {"keypad Enter", {"\x1bOM"}, {C(13)}},
      {"a sequence split over reads", {"\x1b", "[", "2", "1~"}, {X(68)}},
      {"lone Esc waits for more", {"\x1b"}, {C(27)}, true},
      {"Esc then a letter at once", {"\x1bq"}, {C(27), C('q')}},
      {"two Escs", {"\x1b\x1b"}, {C(27), C(27)}, true},
      {"Esc, then an arrow", {"\x1b\x1b[A"}, {C(27), X(72)}},
      {"unfinished CSI taken as typed", {"\x1b["}, {C(27), C('[')}, true},
      {"unfinished SS3 taken as typed", {"\x1bO"}, {C(27), C('O')}, true},
      {"device attributes reply", {"\x1b[?62;4;22c", "k"}, {C('k')}},
      {"graphics reply is no F4", {"\x1b[?1;0;1024S"}, {}},
      {"APC and DCS replies", {"\x1b_Gi=31;OK\x1b\\\x1bP1$r0m\x1b\\z"}, {C('z')}},
      {"OSC ended by BEL", {"\x1b]11;rgb:0/0/0\a!"}, {C('!')}},
      {"UTF-8 in code page 437", {"\xc3\xa9\xc3\xbc\xe2\x96\x88"}, {C(0x82), C(0x81), C(0xDB)}},
      {"UTF-8 split over reads", {"\xc3", "\xa9"}, {C(0x82)}},
      {"UTF-8 outside the code page dropped", {"\xe2\x82\xac\xf0\x9f\x98\x80x"}, {C('x')}},
      {"broken UTF-8 dropped", {"\xc3x\x80\xffy"}, {C('x'), C('y')}},
      {"unfinished UTF-8 dropped at expiry", {"\xe2\x96"}, {}, true},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& bytes : c.reads) decoder.Feed(bytes, keys);
    // Asked before Expire, since afterwards the answer is false in every case. Expire is called
    // even when nothing is held back, and must then add no key.
    EXPECT_EQ(decoder.Waiting(), c.waitsBeforeExpiry) << c.what;
    decoder.Expire(keys);
    EXPECT_FALSE(decoder.Waiting()) << c.what;
    EXPECT_EQ(Describe(keys), Describe(c.keys)) << c.what;
  }
}

TEST(KeyDecoder, KeysBeforeAnUnfinishedSequenceComeAtOnce) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  // The letters may not wait for the sequence behind them. The pieces join to ESC [ 15 ~, which is
  // F5, scan code 63.
  decoder.Feed("ab\x1b[1", keys);
  EXPECT_EQ(Describe(keys), "c97 c98");
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed("5~", keys);
  EXPECT_EQ(Describe(keys), "c97 c98 x63");
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoder, NoiseDoesNotGrowWithoutBound) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  // Neither sequence is ended within its own Feed: A then closes the first, while the second,
  // still open after q, is left to Expire.
  decoder.Feed("\x1b[" + std::string(10000, '1'), keys);
  decoder.Feed("A", keys);
  decoder.Feed("\x1b_" + std::string(10000, 'x'), keys);
  decoder.Feed("q", keys);
  decoder.Expire(keys);
  // Whatever the noise turned into, the decoder is ready for the next key.
  keys.clear();
  decoder.Feed("\x1bOB", keys);
  EXPECT_EQ(Describe(keys), "x80");
}

// The bytes cut into reads of the given sizes, the last read taking the rest.
std::vector<std::string> Split(const std::string& bytes, const std::vector<std::size_t>& sizes) {
  std::vector<std::string> reads;
  std::size_t at = 0;
  for (const std::size_t size : sizes) {
    // The position can pass the end, since it grows by the full size even when fewer bytes were
    // left, and substr throws when started beyond the end. 84 bytes with sizes 70 and 15 give
    // reads of 70 and 14.
    if (at >= bytes.size()) break;
    reads.push_back(bytes.substr(at, size));
    at += size;
  }
  if (at < bytes.size()) reads.push_back(bytes.substr(at));
  return reads;
}

// A sequence too long to keep is skipped to its end however it arrives; none of it is typed.
TEST(KeyDecoder, LongSequencesGiveTheSameKeysInAnyReads) {
  // Comes to 84 bytes: 3 to open, 40 times 2 for the parameters and the final c. The case with a
  // first read of 65 bytes takes the letter a and the first 64 of these.
  std::string longCsi = "\x1b[?";
  for (int i = 0; i < 40; ++i) longCsi += "1;";
  longCsi += "c";
  const std::string longString = "\x1bP" + std::string(5000, 'x') + "\x1b\\";
  // 2 bytes to open and 4093 of y put ESC at byte 4096. The case with reads of 4096 and 1 thus
  // parts ESC from its backslash, and the k comes in a third read.
  const std::string longOsc = "\x1b]" + std::string(4093, 'y') + "\x1b\\";  // ESC at byte 4096
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> reads;  // sizes of the reads; empty: one read
    std::vector<Key> keys;
  } cases[] = {
      {"long reply in one read", longCsi, {}, {}},
      {"long reply in reads of 70 and 15", longCsi, {70, 15}, {}},
      {"long reply a byte at a time", longCsi, std::vector<std::size_t>(longCsi.size(), 1), {}},
      {"long reply cut at the limit", "a" + longCsi + "b", {65, 1}, {C('a'), C('b')}},
      {"long reply ended by a control byte",
       "\x1b[" + std::string(100, '1') + "\rz",
       {50, 30},
       {C(13), C('z')}},
      {"long string in one read", longString + "k", {}, {C('k')}},
      {"long string in reads", longString + "k", {4000, 1000, 3}, {C('k')}},
      {"long string, its ST across the limit", longOsc + "k", {4096, 1}, {C('k')}},
      {"long string, ST after the limit in one read", longOsc + "k", {}, {C('k')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    const std::vector<std::string> reads =
        c.reads.empty() ? std::vector{c.bytes} : Split(c.bytes, c.reads);
    for (const std::string& bytes : reads) decoder.Feed(bytes, keys);
    // These sequences are complete, so the decoder must be done before Expire. Bytes still held
    // back would be typed by it and show up among the keys.
    EXPECT_FALSE(decoder.Waiting()) << c.what;
    decoder.Expire(keys);
    EXPECT_EQ(Describe(keys), Describe(c.keys)) << c.what;
  }
}

// An over-long sequence still skipping when the wait expires: the next key comes through.
TEST(KeyDecoder, ExpiryEndsASkippedSequence) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  // 82 bytes and no final byte. A short unfinished sequence is typed at expiry, but this one is
  // already being skipped, so it leaves no keys. Were the skipping to go on, the 5 would be
  // swallowed as one more parameter.
  decoder.Feed("\x1b[" + std::string(80, '2'), keys);
  EXPECT_TRUE(decoder.Waiting());
  decoder.Expire(keys);
  EXPECT_FALSE(decoder.Waiting());
  decoder.Feed("5", keys);
  EXPECT_EQ(Describe(keys), "c53");

  // An unfinished string taken as typed at expiry, in which an over-long sequence begins.
  keys.clear();
  // ESC X opens a string that is never ended. At expiry its ESC, X and y come out as typed, while
  // the 82 bytes from the second ESC on are dropped as over-long, which must not leave the decoder
  // waiting again.
  decoder.Feed("\x1bXy\x1b[" + std::string(80, '2'), keys);
  decoder.Expire(keys);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Describe(keys), "c27 c88 c121");
}

}  // namespace
}  // namespace vampires
