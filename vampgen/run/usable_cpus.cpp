#include "vampgen/run/usable_cpus.hpp"

#include <sched.h>

#include <cerrno>

#include <algorithm>
#include <thread>
#include <vector>

namespace vampires::vampgen {

int UsableCpus() {
  // The mask may be larger than cpu_set_t on machines with more than 1024 CPUs: grow it until the
  // kernel takes it.
  for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 20); cpus *= 2) {
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    std::vector<unsigned char> mask(size);
    auto* set = reinterpret_cast<cpu_set_t*>(mask.data());
    if (sched_getaffinity(0, size, set) == 0) return std::max(1, CPU_COUNT_S(size, set));
    if (errno != EINVAL) break;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace vampires::vampgen
