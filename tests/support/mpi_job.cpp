/*
 * Builds the shell command for a vampgen MPI job and reads /proc to find and watch that job's
 * processes. A test asks MpiMissing first, then gives MpirunCommand to a shell; because the
 * command execs mpirun, the shell's pid is the one RanksOf expects. The pids RanksOf returns can
 * go to Gone and Catches, which look at /proc anew on each call.
 */
#include "tests/support/mpi_job.hpp"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::testing {

std::string VampgenProgram() {
  return (std::filesystem::path(VAMPIRES_RUN_DIR) / "vampgen").string();
}

std::string MpiMissing() {
  if (!OnPath("mpirun")) return "mpirun not found (Debian: openmpi-bin); MPI tests skipped";
  // The program is run once by itself, with its errors merged in, since its own message tells
  // whether MPI was built in.
  if (Shell(Quote(VampgenProgram()) + " --mpi --digits 4 2>&1").find("built without MPI") !=
      std::string::npos)
    return "vampgen built without MPI (Debian: libopenmpi-dev); MPI tests skipped";
  return "";
}

std::string MpirunCommand(int ranks, const std::string& mpirunArgs, const std::string& args,
                          const std::filesystem::path& out, const std::filesystem::path& err) {
  // Open MPI keeps some of its allocations to the end on purpose; the sanitizer build would call
  // them leaks. vampgen's own memory is checked by the single-process tests.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 exec mpirun -x ASAN_OPTIONS -n " +
                        std::to_string(ranks) + " --oversubscribe";
  // Open MPI's mpirun refuses to start as root without this flag.
  if (geteuid() == 0) command += " --allow-run-as-root";
  if (!mpirunArgs.empty()) command += " " + mpirunArgs;
  return command + " " + Quote(VampgenProgram()) + " " + args + " >" + Quote(out.string()) + " 2>" +
         Quote(err.string());
}

std::vector<std::pair<pid_t, int>> RanksOf(pid_t mpirun) {
  std::vector<std::pair<pid_t, int>> ranks;
  std::error_code error;
  // Linux lists children per thread, so every task of mpirun is read; with `error`, a pid that has
  // ended gives an empty loop instead of an exception.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(mpirun) + "/task", error)) {
    std::istringstream children(ReadFileText(task.path() / "children"));
    for (pid_t child; children >> child;) {
      std::string environ = ReadFileText("/proc/" + std::to_string(child) + "/environ");
      const std::string key = std::string(1, '\0') + "OMPI_COMM_WORLD_RANK=";
      // Entries are separated by NUL: one in front lets the first variable match too, and the
      // key's own NUL keeps out longer names with the same ending.
      environ.insert(0, 1, '\0');
      if (const auto at = environ.find(key); at != std::string::npos) {
        ranks.emplace_back(child, std::atoi(environ.c_str() + at + key.size()));
      }
    }
  }
  return ranks;
}

bool Gone(pid_t pid) {
  const std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  // The command name may itself hold ") ", so the last one counts: in "12 (a) b) S 1" the state is
  // S.
  const auto state = stat.rfind(") ");
  return stat.empty() || state == std::string::npos || stat[state + 2] == 'Z' ||
         stat[state + 2] == 'X';
}

bool Catches(pid_t pid, int signal) {
  std::istringstream status(ReadFileText("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM (15) is caught when 0x4000 is set.
    if (line.starts_with("SigCgt:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  }
  return false;
}

}  // namespace vampires::testing
