/*
 * Checks that DurationText changes units and precision with the size of the time, and rounds
 * first: 0.994 stays "0.99 s" while 0.996 becomes "1.0 s".
 */
#include "vampgen/run/progress_line.hpp"

#include <gtest/gtest.h>

namespace vampires::vampgen {
namespace {

TEST(DurationText, ReadsAtEveryScale) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.034, "0.03 s"},       {0.994, "0.99 s"},      {0.996, "1.0 s"},
      {8.24, "8.2 s"},         {760, "12 min 40 s"},   {11100, "3 h 05 min"},
      {3 * 86400.0, "3.0 days"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace vampires::vampgen
