/*
 * Hashes a byte stream so that the result depends on the bytes and their order alone, not on how
 * they were split between calls. Add cuts the stream into 32-byte stripes, each giving the four
 * lanes 8 bytes apiece, and holds back an unfinished stripe until later bytes fill it. Value folds
 * the lanes, the total length and the held-back bytes into a local hash, so it leaves the state as
 * it was.
 */
#include "vampgen/run/content_hash.hpp"

#include <bit>
#include <cstring>

namespace vampires::vampgen {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// Little-endian reads, whatever the machine's order.
std::uint64_t Read64(const unsigned char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

std::uint64_t Read32(const unsigned char* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
         std::uint64_t{p[3]} << 24;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
  return std::rotl(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

void ContentHash::Stripe(const unsigned char* bytes) {
  for (std::size_t i = 0; i < lanes_.size(); ++i)
    lanes_[i] = Round(lanes_[i], Read64(bytes + 8 * i));
}

void ContentHash::Add(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  length_ += size;
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(size, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes, take);
    pendingSize_ += take;
    bytes += take;
    size -= take;
    // A piece too short to fill the stripe ends here: going on would hash a stripe that is not
    // full and lose count of the bytes held.
    if (pendingSize_ < pending_.size()) return;
    Stripe(pending_.data());
    pendingSize_ = 0;
  }
  for (; size >= pending_.size(); bytes += pending_.size(), size -= pending_.size()) Stripe(bytes);
  std::memcpy(pending_.data(), bytes, size);
  pendingSize_ = size;
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t hash = 0;
  // Below 32 bytes no stripe has reached the lanes, so they still hold their starting values and
  // are left out.
  if (length_ >= pending_.size()) {
    hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
           std::rotl(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) hash = Merge(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += length_;
  const unsigned char* p = pending_.data();
  std::size_t left = pendingSize_;
  // At most 31 bytes are left: 15, say, go in as one 8, one 4 and three single bytes.
  for (; left >= 8; p += 8, left -= 8)
    hash = std::rotl(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  if (left >= 4) {
    hash = std::rotl(hash ^ Read32(p) * kPrime1, 23) * kPrime2 + kPrime3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) hash = std::rotl(hash ^ *p * kPrime5, 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace vampires::vampgen
