#pragma once
#include "console.hpp"

namespace vampires {

// The P entry of each explorer. Each object holds what its plot keeps between two picks (the
// fang-pair table, the bound data file).
class Explore6Plot {
 public:
  void Run(Console& con);
};

class Explore8Plot {
 public:
  void Run(Console& con);
};

class Explore10Plot {
 public:
  void Run(Console& con);
};

}  // namespace vampires
