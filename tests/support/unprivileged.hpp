#pragma once
#include <functional>

namespace vampires::testing {

// Runs `body` as a user whom file permissions bind. A test that is not the superuser runs it as it
// is; one that is (as in CI) runs it in a child process that has dropped to the user "nobody"
// for good, and fails when the child cannot drop or its body fails. So a test of what a denied
// permission does runs everywhere, and never skips unseen. GoogleTest assertions in `body` work
// as anywhere; the child's failures are printed by the child.
void RunUnprivileged(const std::function<void()>& body);

}  // namespace vampires::testing
