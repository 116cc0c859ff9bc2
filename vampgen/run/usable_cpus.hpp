#pragma once

namespace vampires::vampgen {

// The CPUs this process may run on (its affinity mask, which taskset, cpusets and containers
// narrow), at least one; the machine's count where the mask cannot be read.
int UsableCpus();

}  // namespace vampires::vampgen
