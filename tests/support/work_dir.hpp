#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace vampires::testing {

// The whole content of a file; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// A fresh temporary folder made the working directory for the life of the object (the programs
// read their data files from the working directory). Removed again afterwards.
class ScopedWorkDir {
 public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to the file `name` in the folder.
  void Write(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace vampires::testing
