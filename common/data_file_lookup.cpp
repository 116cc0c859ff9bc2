#include "common/data_file_lookup.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#ifndef VAMPIRES_DATA_FROM_BIN
#define VAMPIRES_DATA_FROM_BIN "../share/vampires"
#endif

namespace vampires {
namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::filesystem::path Self() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

std::string FindInstalledDataDir() {
  const std::filesystem::path self = Self();
  if (self.empty()) return {};
  return (self.parent_path() / VAMPIRES_DATA_FROM_BIN).lexically_normal().string();
}

}  // namespace

const std::string& InstalledDataDir() {
  static const std::string dir = FindInstalledDataDir();  // the program does not move while it runs
  return dir;
}

std::string FindDataFile(const std::string& name) {
  if (name.empty() || name.front() == '/' || Exists(name)) return name;
  const std::string& dir = InstalledDataDir();
  if (dir.empty()) return name;
  std::string installed = dir + "/" + name;
  return Exists(installed) ? installed : name;
}

std::string MissingDataFileHint(const std::string& name) {
  const std::string& dir = InstalledDataDir();
  if (dir.empty() || name.empty() || name.front() == '/') return {};
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  const std::string program = Self().filename().string();
  std::string installed = dir;
  if (!std::filesystem::is_directory(dir, ec)) installed += " (no such folder)";
  return program + ": looked for " + name + " in the working directory, " +
         (here.empty() ? std::string("(unknown)") : here) +
         ", and in the data folder of the installation, " + installed + "; run " + program +
         " in build/run after a build (make run), or install the suite (cmake --install build, or "
         "the Debian package) to run it from any folder.";
}

}  // namespace vampires
