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

std::string FindInstalledDataDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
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

}  // namespace vampires
