// vampgen as built for machines other than x86-64 (the portable carry, no vector loop) against the
// vampgen of this machine, on every scan: the groups stepped with carries up to ten digits, and the
// low-digit tables from twelve on.
#include <gtest/gtest.h>

#include "tests/support/program_run.hpp"

namespace vampires::vampgen {
namespace {

using vampires::testing::ProgramRun;
using vampires::testing::RunProgram;

TEST(VampgenPortable, ListsAndCountsAsTheNativeBuildDoes) {
  for (const char* args :
       {"--digits 6 --pairs --candidates", "--digits 8 --pairs", "--digits 10 --pairs",
        "--digits 12 --shard 3/40 --pairs", "--digits 14 --shard 2000/4000 --pair-count",
        "--digits 16 --shard 77777/100000 --pair-count"}) {
    SCOPED_TRACE(args);
    const ProgramRun portable = RunProgram("vampgen_portable", args);
    const ProgramRun native = RunProgram("vampgen", args);
    EXPECT_EQ(portable.status, 0) << portable.err;
    EXPECT_FALSE(portable.out.empty());
    EXPECT_EQ(portable.out, native.out);
  }
}

TEST(VampgenPortable, CountsTenDigits) {
  EXPECT_EQ(RunProgram("vampgen_portable", "--digits 10").out, "108454\n");
}

}  // namespace
}  // namespace vampires::vampgen
