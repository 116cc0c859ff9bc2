#pragma once
// Shell commands for the tests of the build, the installed suite and the package: each run
// through /bin/sh with its standard and error output caught together.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace vampires::testing {

struct CommandRun {
  int status = -1;  // the exit status; -1 when the command did not end normally
  std::string output;
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = ::popen(("{ " + command + "\n} 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.output.append(chunk.data(), got);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// `text` as one word of the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
inline std::string Quoted(const std::filesystem::path& path) { return Quoted(path.string()); }

// Whether `program` is a command on the PATH.
inline bool HaveCommand(const std::string& program) {
  return RunCommand("command -v " + Quoted(program) + " >/dev/null").status == 0;
}

}  // namespace vampires::testing
