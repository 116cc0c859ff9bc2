/*
 * Checks that UsableCpus() follows the affinity mask of the calling thread. The count is first
 * compared under the mask the test was started with, then under masks of two CPUs and of one, each
 * set by a guard object that gives the saved mask back when its scope ends.
 */
#include "vampgen/run/usable_cpus.hpp"

#include <gtest/gtest.h>
#include <sched.h>

namespace vampires::vampgen {
namespace {

// The affinity mask narrowed as taskset does, on this thread alone, and given back afterwards.
class NarrowedAffinity {
 public:
  explicit NarrowedAffinity(int cpus) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    // Takes the lowest-numbered CPUs of the saved mask: from CPUs 1, 4 and 6 with `cpus` 2, it
    // keeps 1 and 4.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &narrow);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof narrow, &narrow);
  }
  ~NarrowedAffinity() { sched_setaffinity(0, sizeof saved_, &saved_); }
  NarrowedAffinity(const NarrowedAffinity&) = delete;
  NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;

 private:
  cpu_set_t saved_;
};

TEST(UsableCpus, CountsTheCpusOfTheAffinityMaskNotOfTheMachine) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int available = CPU_COUNT(&all);
  EXPECT_EQ(UsableCpus(), available);
  if (available < 2) GTEST_SKIP() << "one CPU only: a narrower mask cannot be tried here";
  {
    // The block ends this guard, so the next one saves the full mask again.
    const NarrowedAffinity two(2);
    EXPECT_EQ(UsableCpus(), 2);
  }
  const NarrowedAffinity one(1);
  EXPECT_EQ(UsableCpus(), 1);
}

}  // namespace
}  // namespace vampires::vampgen
