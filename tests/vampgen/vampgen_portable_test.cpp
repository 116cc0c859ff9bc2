// vampgen with each kernel forced against vampgen left to choose, on every scan: the groups
// stepped with carries up to ten digits, and the low-digit tables from twelve on. The portable
// kernel is what machines other than x86-64 run.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/each_kernel.hpp"
#include "tests/support/program_run.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {
namespace {

using vampires::testing::ProgramRun;
using vampires::testing::RunProgram;

// Each argument string runs twice, once with the portable kernel forced and once with no kernel
// named, and the two outputs must match byte for byte. From twelve digits on, a shard or a narrow
// range stands in for the whole length.
TEST(VampgenPortable, ListsAndCountsAsTheFastestKernelDoes) {
  for (const char* args :
       {"--digits 6 --pairs --candidates", "--digits 8 --pairs", "--digits 10 --pairs",
        "--digits 12 --shard 3/40 --pairs", "--digits 14 --shard 2000/4000 --pair-count",
        "--digits 16 --shard 77777/100000 --pair-count",
        "--range 999000000000000000:999020000000000000 --pairs"}) {
    SCOPED_TRACE(args);
    const ProgramRun portable = RunProgram("vampgen", std::string(args) + " --kernel portable");
    const ProgramRun fastest = RunProgram("vampgen", args);
    EXPECT_EQ(portable.status, 0) << portable.err;
    // Two runs that both print nothing would compare equal, so the portable output must hold
    // something. A fastest run that prints nothing then fails the comparison below, though its
    // status is not checked.
    EXPECT_FALSE(portable.out.empty());
    EXPECT_EQ(portable.out, fastest.out);
  }
}

// The fixture adds nothing to EachKernel; it gives the TEST_P below a suite name of its own, which
// the macro needs to instantiate it.
class VampgenKernels : public vampires::testing::EachKernel {};
VAMPIRES_FOR_EACH_KERNEL(VampgenKernels);

// The kernel is named first by option, then by environment variable alone, and both routes must
// give the same known count.
TEST_P(VampgenKernels, CountTenDigits) {
  const std::string name(KernelName(Kernel()));
  EXPECT_EQ(RunProgram("vampgen", "--digits 10 --kernel " + name).out, "108454\n");
  EXPECT_EQ(RunProgram("vampgen", "--digits 10", "VAMPGEN_KERNEL=" + name).out, "108454\n");
}

TEST(VampgenPortable, AKernelThatCannotRunHereIsAUsageError) {
  bool tried = false;
  for (const ScanKernel kernel : kScanKernels) {
    if (KernelRuns(kernel)) continue;
    const std::string name(KernelName(kernel));
    SCOPED_TRACE(name);
    const ProgramRun run = RunProgram("vampgen", "--digits 10 --kernel " + name);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(WhyKernelCannotRun(kernel)), std::string::npos) << run.err;
    tried = true;
  }
  // With no kernel refused, the loop has checked nothing, so the test reports a skip instead of an
  // empty pass.
  if (!tried) GTEST_SKIP() << "this processor runs every kernel";
}

// The kernel in use is told, and a forced one is taken from the option before the environment.
TEST(VampgenPortable, VersionNamesTheKernel) {
  EXPECT_EQ(RunProgram("vampgen", "--version --kernel portable").out.substr(0, 8), "vampgen ");
  EXPECT_NE(RunProgram("vampgen", "--version --kernel portable").out.find("\nkernel: portable\n"),
            std::string::npos);
  EXPECT_NE(RunProgram("vampgen", "--version", "VAMPGEN_KERNEL=portable")
                .out.find("\nkernel: portable\n"),
            std::string::npos);
  // Option and variable disagree here: portable must win over carry.
  EXPECT_NE(RunProgram("vampgen", "--version --kernel portable", "VAMPGEN_KERNEL=carry")
                .out.find("\nkernel: portable\n"),
            std::string::npos);
  // The newlines on both sides make the match a whole line: without the closing one, avx512 would
  // also be found in a line naming avx512vbmi.
  const std::string fastest(KernelName(FastestKernel()));
  EXPECT_NE(RunProgram("vampgen", "--version").out.find("\nkernel: " + fastest + "\n"),
            std::string::npos);
}

TEST(VampgenPortable, AnUnknownKernelIsAUsageError) {
  const ProgramRun option = RunProgram("vampgen", "--digits 6 --kernel sse9");
  EXPECT_EQ(option.status, 2);
  EXPECT_EQ(option.out, "");
  EXPECT_NE(option.err.find("--kernel must name a kernel, avx512vbmi, avx512, avx2, neon, carry or "
                            "portable: 'sse9'"),
            std::string::npos)
      << option.err;
  // No --kernel here, so the bad name can come only from the variable, and the message must blame
  // VAMPGEN_KERNEL rather than the option.
  const ProgramRun variable = RunProgram("vampgen", "--digits 6", "VAMPGEN_KERNEL=fast");
  EXPECT_EQ(variable.status, 2);
  EXPECT_NE(variable.err.find("VAMPGEN_KERNEL must name a kernel"), std::string::npos)
      << variable.err;
}

}  // namespace
}  // namespace vampires::vampgen
