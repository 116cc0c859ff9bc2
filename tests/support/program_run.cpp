/*
 * Builds one shell line that runs the program with its output and errors sent to files, then reads
 * both back.
 */
#include "tests/support/program_run.hpp"

#include <filesystem>

#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::testing {

ProgramRun RunProgram(const std::string& program, const std::string& args,
                      const std::string& environment) {
  // The shell line names its files relative to this folder, and both are read before dir leaves
  // scope.
  ScopedWorkDir dir;
  const std::string path = (std::filesystem::path(VAMPIRES_RUN_DIR) / program).string();
  ProgramRun run;
  Shell("env " + environment + " " + Quote(path) + " " + args + " </dev/null >out.txt 2>err.txt",
        &run.status);
  run.out = ReadFileText(dir.path() / "out.txt");
  run.err = ReadFileText(dir.path() / "err.txt");
  return run;
}

}  // namespace vampires::testing
