#pragma once
// A fast 64-bit hash of a byte stream, fed in pieces of any size (the 64-bit xxHash algorithm,
// seed 0): a checkpoint records it of the listing bytes it covers, so that a resume can tell the
// listing it wrote from any other file, at the speed the file can be read.
#include <array>
#include <cstdint>
#include <string_view>

namespace vampires::vampgen {

class ContentHash {
 public:
  void Add(std::string_view bytes);
  // The hash of every byte added so far; more may be added after.
  std::uint64_t Value() const;
  std::uint64_t Length() const { return length_; }

 private:
  void Stripe(const unsigned char* bytes);

  std::array<std::uint64_t, 4> lanes_{0x9E3779B185EBCA87ull + 0xC2B2AE3D27D4EB4Full,
                                      0xC2B2AE3D27D4EB4Full, 0, 0 - 0x9E3779B185EBCA87ull};
  std::array<unsigned char, 32> pending_{};  // the bytes of an unfinished stripe
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace vampires::vampgen
