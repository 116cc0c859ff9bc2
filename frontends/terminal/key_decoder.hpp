#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/key.hpp"

namespace vampires {

// Turns the bytes a terminal sends into keys. Pure: no clock and no descriptor inside. A sequence
// that may still go on (a lone Esc, "ESC [" ...) waits in the decoder until more bytes come or the
// caller says the wait is over.
//
// Enter (CR, or LF) is 13, Backspace (DEL or BS) is 8; arrows, Home, End, PgUp, PgDn, Ins, Del and
// F1-F10 in their CSI and SS3 forms become Extended keys with the PC scan code, modifiers dropped;
// UTF-8 input becomes its code page 437 byte or nothing. The terminal's answers to queries
// (private CSI replies, DCS/OSC/APC strings) and unknown sequences never become keys.
//
// The keys do not depend on how the bytes are split into Feed() calls: a sequence too long to keep
// is skipped to its end as it arrives, never cut off and decoded as typing.
class KeyDecoder {
 public:
  // How long the caller should wait for the rest of a sequence before calling Expire().
  static constexpr int kSequenceTimeoutMs = 30;

  // Takes the bytes read; the keys they complete are appended to `keys`.
  void Feed(std::string_view bytes, std::vector<Key>& keys);
  // True when the bytes so far end in an unfinished sequence.
  bool Waiting() const { return !pending_.empty() || skip_ != Skip::None; }
  // No more bytes came in time: an unfinished escape sequence is taken as typed (a lone Esc is the
  // Esc key), an unfinished UTF-8 character is dropped.
  void Expire(std::vector<Key>& keys);

 private:
  enum class Step { Done, NeedMore };
  // What an over-long sequence still skips: the rest of a CSI's parameters and its final byte, or
  // a string up to BEL or ESC \ (StringEsc: its last byte was ESC).
  enum class Skip { None, CsiParameters, String, StringEsc };
  void DecodePending(std::vector<Key>& keys);
  // Consumes pending_ bytes of the sequence being skipped, up to and with its end.
  void SkipNoise();
  // Decodes from the front of pending_; removes what it used.
  Step DecodeOne(std::vector<Key>& keys);
  Step DecodeEscape(std::vector<Key>& keys);
  Step DecodeCsi(std::vector<Key>& keys);
  Step DecodeUtf8(std::vector<Key>& keys);
  void Consume(std::size_t count) { pending_.erase(0, count); }

  std::string pending_;
  Skip skip_ = Skip::None;
};

}  // namespace vampires
