// The cluster scripts' sharded run, at eight digits on this machine: each shard resumable and
// reduced to a count and a digest of its listing, and the merge checking that every shard is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::Quote;
using testing::Shell;

const std::string kScripts = std::string(VAMPIRES_SOURCE_DIR) + "/vampgen/cluster/";
const std::string kVampgen = std::string(VAMPIRES_RUN_DIR) + "/vampgen";

std::string RunShard(const std::string& dir, int k, int n, int* status) {
  return Shell("VAMPGEN=" + Quote(kVampgen) + " " + Quote(kScripts + "run-shard.sh") + " 8 " +
                   std::to_string(k) + " " + std::to_string(n) + " " + Quote(dir) + " 2>&1",
               status);
}

std::string Merge(const std::string& dir, int n, int* status) {
  return Shell(Quote(kScripts + "merge-shards.sh") + " 8 " + std::to_string(n) + " " + Quote(dir) +
                   " 2>&1",
               status);
}

TEST(ClusterShards, ShardsMergeToTheWholeCountAndDigestTheirListings) {
  const testing::ScopedWorkDir work;
  const std::string dir = (work.path() / "run").string();
  int status = -1;
  // Two of three shards done: the merge refuses and names the missing one.
  for (const int k : {1, 3}) {
    RunShard(dir, k, 3, &status);
    ASSERT_EQ(status, 0);
  }
  std::string merged = Merge(dir, 3, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(merged.find("shard 2/3 is not done"), std::string::npos) << merged;

  RunShard(dir, 2, 3, &status);
  ASSERT_EQ(status, 0);
  merged = Merge(dir, 3, &status);
  ASSERT_EQ(status, 0) << merged;
  EXPECT_NE(merged.find("digits 8 shards 3 numbers 3228\n"), std::string::npos) << merged;

  // Each shard's digest is that of its own listing; listings are gone once digested.
  for (int k = 1; k <= 3; ++k) {
    const std::string listing =
        Shell(Quote(kVampgen) + " --digits 8 --numbers --shard " + std::to_string(k) + "/3");
    const std::string digest = Shell("printf %s " + Quote(listing) + " | sha256sum | cut -c1-64");
    EXPECT_NE(merged.find("shard " + std::to_string(k) + "/3 numbers"), std::string::npos);
    EXPECT_NE(merged.find(digest.substr(0, 64)), std::string::npos) << "shard " << k;
    EXPECT_FALSE(std::filesystem::exists(dir + "/shard-" + std::to_string(k) + "-of-3.numbers"));
  }

  // A shard already done prints its result again without searching.
  const std::string again = RunShard(dir, 2, 3, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(again, testing::ReadFileText(dir + "/shard-2-of-3.result"));

  // A result of other settings is refused.
  work.Write("run/shard-2-of-3.result", testing::ReadFileText(dir + "/shard-1-of-3.result"));
  merged = Merge(dir, 3, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(merged.find("not a result of shard 2/3"), std::string::npos) << merged;
}

}  // namespace
}  // namespace vampires
