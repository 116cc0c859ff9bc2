#pragma once
// A test that needs a real part of the machine (mpirun, strace) and finds it missing prints one
// line and skips; in CI (CI=true) it fails instead, since there the part must be installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace vampires::testing {

inline bool InContinuousIntegration() {
  const char* value = std::getenv("CI");
  return value != nullptr && std::string_view(value) == "true";
}

}  // namespace vampires::testing

#define REQUIRE_REAL_PART(available, why)                                      \
  do {                                                                         \
    if (!(available)) {                                                        \
      if (::vampires::testing::InContinuousIntegration()) GTEST_FAIL() << why; \
      GTEST_SKIP() << why;                                                     \
    }                                                                          \
  } while (false)
