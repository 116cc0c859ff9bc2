// The keys waiting for the program, on fed times: a lone Esc decided after the sequence timeout,
// not before, and sequences split across reads within it kept whole.
#include "frontends/terminal/key_input.hpp"

#include <gtest/gtest.h>

namespace vampires {
namespace {

using namespace std::chrono_literals;
using Clock = KeyInput::Clock;

TEST(KeyInput, ALoneEscWaitsOutTheSequenceTimeoutAndNoLonger) {
  const Clock::time_point t = Clock::time_point() + 1h;
  constexpr auto kTimeout = std::chrono::milliseconds(KeyDecoder::kSequenceTimeoutMs);
  KeyInput input;
  EXPECT_EQ(input.TimeoutMs(t), -1) << "nothing pending: a wait may last for ever";
  input.Feed("\x1b", t);
  EXPECT_TRUE(input.empty());
  EXPECT_EQ(input.TimeoutMs(t), KeyDecoder::kSequenceTimeoutMs);
  EXPECT_EQ(input.TimeoutMs(t + 10ms), KeyDecoder::kSequenceTimeoutMs - 10);
  input.ExpireIfDue(t + kTimeout - 1ms);
  EXPECT_TRUE(input.empty()) << "not yet";
  input.ExpireIfDue(t + kTimeout);
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(input.Take(), Key::Char(27));
  EXPECT_EQ(input.TimeoutMs(t + kTimeout), -1);
  EXPECT_EQ(input.TimeoutMs(t + 1h), -1);
}

TEST(KeyInput, ASequenceSplitWithinTheTimeoutIsOneKey) {
  const Clock::time_point t = Clock::time_point() + 1h;
  KeyInput input;
  input.Feed("q\x1b", t);
  input.Feed("[", t + 20ms);  // each read sets the deadline afresh
  input.ExpireIfDue(t + 40ms);
  input.Feed("A", t + 45ms);
  input.ExpireIfDue(t + 1s);
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(input.Take(), Key::Char('q'));
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(input.Take(), Key::Scan(72)) << "Up, not Esc [ A";
  EXPECT_TRUE(input.empty());
  input.Feed("xy", t);
  input.Clear();
  EXPECT_TRUE(input.empty());
}

}  // namespace
}  // namespace vampires
