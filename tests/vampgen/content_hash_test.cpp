#include "vampgen/run/content_hash.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vampires::vampgen {
namespace {

std::uint64_t HashOf(std::string_view text) {
  ContentHash hash;
  hash.Add(text);
  return hash.Value();
}

// The published values of the 64-bit xxHash with seed 0, so that any tool can check a listing.
TEST(ContentHash, GivesThePublishedValues) {
  EXPECT_EQ(HashOf(""), 0xEF46DB3751D8E999ull);
  EXPECT_EQ(HashOf("a"), 0xD24EC4F1A98C6E5Bull);
  EXPECT_EQ(HashOf("abc"), 0x44BC2CF5AD770999ull);
}

// A listing is hashed as it is written, a band at a time, and again on resume in reads of another
// size: the value must not depend on the pieces.
TEST(ContentHash, PiecesOfAnySizeGiveTheSameValue) {
  std::mt19937 random(7);
  std::string text(1000, '\0');
  for (char& c : text) c = static_cast<char>(random());
  for (const std::size_t length : {0u, 1u, 3u, 4u, 7u, 8u, 31u, 32u, 33u, 63u, 64u, 65u, 1000u}) {
    const std::string_view whole(text.data(), length);
    const std::uint64_t expected = HashOf(whole);
    for (const std::size_t piece : {1u, 2u, 5u, 13u, 32u, 40u}) {
      ContentHash hash;
      for (std::size_t at = 0; at < length; at += piece)
        hash.Add(whole.substr(at, std::min(piece, length - at)));
      EXPECT_EQ(hash.Value(), expected) << length << " bytes in pieces of " << piece;
      EXPECT_EQ(hash.Length(), length);
    }
  }
}

// Any one byte changed, or a byte more or less, gives another value.
TEST(ContentHash, TellsAChangedTextApart) {
  const std::string text = "1260 21 60\n1395 15 93\n1435 35 41\n1530 30 51\n1827 21 87\n";
  const std::uint64_t original = HashOf(text);
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] ^= 1;
    EXPECT_NE(HashOf(changed), original) << "byte " << at;
  }
  EXPECT_NE(HashOf(text + '\n'), original);
  EXPECT_NE(HashOf(text.substr(1)), original);
}

}  // namespace
}  // namespace vampires::vampgen
