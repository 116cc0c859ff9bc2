#include "tests/support/unprivileged.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vampires::testing {
namespace {

// The child's exit statuses.
constexpr int kBodyPassed = 0;
constexpr int kBodyFailed = 1;
constexpr int kCannotDrop = 2;

bool DropToNobody() {
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
  return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
         setresuid(uid, uid, uid) == 0 && geteuid() == uid;
}

}  // namespace

void RunUnprivileged(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
  if (child == 0) {
    if (!DropToNobody()) {
      std::fprintf(stderr, "cannot become the user nobody: %s\n", std::strerror(errno));
      std::fflush(stderr);
      _exit(kCannotDrop);
    }
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() ? kBodyFailed : kBodyPassed);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), kCannotDrop) << "the superuser could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), kBodyPassed) << "the body failed as the user nobody (see above)";
}

}  // namespace vampires::testing
