#include "attractor_plot.hpp"

namespace vampires {

void Explore6Plot::Run(Console&) {}
void Explore8Plot::Run(Console&) {}
void Explore10Plot::Run(Console&) {}

}  // namespace vampires
