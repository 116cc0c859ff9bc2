#pragma once
#include <gtest/gtest.h>

#include "common/result.hpp"

namespace vampires::testing {

// For ASSERT_TRUE(Succeeded(pane.Start("explore6"))): on a failure the message is the error.
inline ::testing::AssertionResult Succeeded(const Status& status) {
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.error();
}

}  // namespace vampires::testing
