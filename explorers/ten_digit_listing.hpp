#pragma once
#include "console.hpp"

namespace vampires {

// The D entry of explore10: pages through "vab10000.txt".
class TenDigitListing {
 public:
  void Run(Console& con);
};

}  // namespace vampires
