#pragma once
#include <cstdint>

namespace vampires::vampgen {

// One way of writing a product as two fangs, first <= second.
struct FangPair {
  std::uint64_t product = 0;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  friend bool operator==(const FangPair&, const FangPair&) = default;
};

}  // namespace vampires::vampgen
