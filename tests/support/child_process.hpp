#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace vampires::testing {

// What to start: a command, its environment and where its standard descriptors go.
struct ChildLaunch {
  std::vector<std::string> command;  // command[0] is looked up on PATH unless it holds a '/'
  std::vector<std::string> env;      // "NAME=value" entries; each replaces the test's NAME
  std::vector<std::string> unset;    // names of the test's environment left out
  std::filesystem::path workDir;     // empty: the test's working directory
  // A pseudo-terminal's slave path: the child gets a session of its own with that terminal as its
  // controlling terminal and standard input, output and error. Empty: a process group of its own,
  // standard descriptors on /dev/null.
  std::string terminal;
  int fd3 = -1;  // when given, becomes the child's descriptor 3
};

// A child process of the test. Ended (SIGTERM, then SIGKILL after a grace) when the object goes,
// unless it has been waited for.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // What failed, if anything.
  Status Start(const ChildLaunch& launch);
  // The exit status once the child has ended (128 + the signal when a signal ended it), without
  // waiting; nothing while it runs.
  std::optional<int> Poll();
  // The exit status, or nothing when it has not ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // SIGTERM, then SIGKILL when it has not ended after `grace`. Harmless once it has ended.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !status_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace vampires::testing
