#include "tests/support/each_kernel.hpp"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "tests/support/real_part.hpp"

namespace vampires::testing {
namespace {

// The words of the first "flags" (x86) or "Features" (AArch64) line of /proc/cpuinfo.
std::set<std::string> ProcessorFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (!line.starts_with("flags") && !line.starts_with("Features")) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}

std::string MachineName() {
  utsname name{};
  return ::uname(&name) == 0 ? name.machine : "";
}

}  // namespace

std::optional<bool> ProcessorListsWhatKernelNeeds(vampgen::ScanKernel kernel) {
  // By name, so that a kernel this table does not know yet shows as such and is not taken for
  // one the processor lacks.
  struct Needs {
    std::string machine;  // empty: any
    std::vector<std::string> flags;
  };
  static const std::map<std::string, Needs, std::less<>> kNeeds = {
      {"avx512vbmi", {"x86_64", {"avx512f", "avx512bw", "avx512vbmi"}}},
      {"avx512", {"x86_64", {"avx512f", "avx512bw"}}},
      {"avx2", {"x86_64", {"avx2"}}},
      {"carry", {"x86_64", {}}},
      // NEON is in every AArch64 build and processor (and qemu-user shows the host's flags).
      {"neon", {"aarch64", {}}},
      {"portable", {"", {}}},
  };
  const auto needs = kNeeds.find(vampgen::KernelName(kernel));
  if (needs == kNeeds.end()) return std::nullopt;
  if (!needs->second.machine.empty() && MachineName() != needs->second.machine) return false;
  static const std::set<std::string> flags = ProcessorFlags();
  for (const std::string& flag : needs->second.flags) {
    if (!flags.contains(flag)) return false;
  }
  return true;
}

void EachKernel::SetUp() {
  const vampgen::ScanKernel kernel = Kernel();
  if (vampgen::KernelRuns(kernel)) return;
  const std::string why = vampgen::WhyKernelCannotRun(kernel);
  if (InContinuousIntegration()) {
    const std::optional<bool> listed = ProcessorListsWhatKernelNeeds(kernel);
    if (!listed) {
      GTEST_FAIL() << "the " << vampgen::KernelName(kernel) << " kernel cannot run (" << why
                   << "), and tests/support/each_kernel.cpp does not know what it needs: add it "
                      "there, so that CI can tell whether this processor should run it";
    }
    if (*listed) {
      GTEST_FAIL() << "this processor lists what the " << vampgen::KernelName(kernel)
                   << " kernel needs, yet it cannot run here: " << why;
    }
  }
  GTEST_SKIP() << why;
}

std::string KernelTestName(const ::testing::TestParamInfo<vampgen::ScanKernel>& info) {
  return std::string(vampgen::KernelName(info.param));
}

}  // namespace vampires::testing
