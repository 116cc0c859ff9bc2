// Output that cannot be written is never lost in silence: a --screens folder that fills up or
// cannot be written ends the scripted run with status 74 and no screen left half written, and
// --help or --version that cannot reach standard output fail with a line on standard error. The
// programs run as real processes from the run directory, through the shell, so that a file size
// limit or a full device can be put in their way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/exit_status.hpp"
#include "tests/support/program_names.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::Shell;

struct ProcessRun {
  int status = -1;
  std::string errors;
};

// `program` of the run directory with `args`, behind the shell lines `setup` (run in the run
// directory); standard error kept.
ProcessRun RunProgram(const std::string& setup, const std::string& program,
                      const std::string& args) {
  const fs::path errors =
      fs::temp_directory_path() / ("vampires-errors-" + std::to_string(getpid()) + ".txt");
  ProcessRun run;
  Shell("cd " + Quote(VAMPIRES_RUN_DIR) + " && " + setup + " exec ./" + program + " " + args +
            " </dev/null >/dev/null 2>" + Quote(errors.string()),
        &run.status);
  run.errors = testing::ReadFileText(errors);
  fs::remove(errors);
  return run;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScreensFailure, AScreenThatCannotBeWrittenEndsTheRunAndLeavesNoPartOfIt) {
  // A file size limit is a disk that fills up in the middle of a screen: the text screens are
  // 6067 bytes, the plot's PNG about 17 KiB. SIGXFSZ is ignored, so the write fails instead.
  const std::string limit8k = "trap '' XFSZ; ulimit -f 16;";
  const std::string limit4k = "trap '' XFSZ; ulimit -f 8;";
  struct Case {
    const char* what;
    const char* program;
    const char* keys;
    std::string setup;               // shell lines before the program
    const char* fullDevice;          // a screen file made a link to /dev/full, or ""
    std::vector<std::string> files;  // what the folder holds afterwards
    const char* lost;                // the screen named on standard error
  };
  const std::vector<Case> cases = {
      {"the first text screen cut off", "explore6", "Qx", limit4k, "", {}, "0001.txt"},
      {"a plot cut off", "explore10", "PxQx", limit8k, "", {"0001.txt"}, "0002.png"},
      {"a full device at the second screen",
       "explore6",
       "xxQx",
       "",
       "0002.txt",
       {"0001.txt"},
       "0002.txt"},
      {"a full device at the last screen, written as the program ends",
       "explore6",
       "Qx",
       "",
       "0003.txt",
       {"0001.txt", "0002.txt"},
       "0003.txt"},
      {"a full device for a plot", "explore8", "PxQx", "", "0002.png", {"0001.txt"}, "0002.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedWorkDir dir;
    if (*c.fullDevice) fs::create_symlink("/dev/full", dir.path() / c.fullDevice);
    const ProcessRun run = RunProgram(
        c.setup, c.program, "--keys " + Quote(c.keys) + " --screens " + Quote(dir.path()));
    EXPECT_EQ(run.status, kStatusScreenNotWritten) << run.errors;
    EXPECT_EQ(FilesIn(dir.path()), c.files) << "only whole screens, up to the one lost";
    EXPECT_NE(run.errors.find(c.lost), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("the run ends here"), std::string::npos) << run.errors;
  }
}

TEST(ScreensFailure, AFolderThatTakesNoFilesEndsTheRunAtTheFirstScreen) {
  std::vector<std::string> folders = {"/proc"};
  testing::ScopedWorkDir dir;
  const fs::path readOnly = dir.path() / "read-only";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() != 0) folders.push_back(readOnly);  // the superuser writes into it regardless
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const ProcessRun run = RunProgram("", "explore8", "--keys Qx --screens " + Quote(folder));
    EXPECT_EQ(run.status, kStatusScreenNotWritten) << run.errors;
    EXPECT_NE(run.errors.find(folder + "/0001.txt"), std::string::npos) << run.errors;
  }
  fs::permissions(readOnly, fs::perms::owner_all);
}

TEST(StandardOutputFailure, HelpAndVersionThatCannotBeWrittenSaySoAndFail) {
  for (const std::string& program : testing::ProgramNames()) {
    for (const std::string option : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + option);
      int status = -1;
      const std::string errors = Shell(
          "cd " + Quote(VAMPIRES_RUN_DIR) + " && ./" + program + " " + option +
              " 2>&1 >/dev/full",  // standard error to the pipe, standard output to the device
          &status);
      EXPECT_NE(status, 0);
      EXPECT_EQ(errors, program + ": cannot write standard output: No space left on device\n");
    }
  }
}

}  // namespace
}  // namespace vampires
