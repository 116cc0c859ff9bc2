#pragma once
// Where a path leads, as a file: every link followed, a dangling one too (to where a file made
// through it would be), so that two names are compared as the files they stand for.
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace vampires::vampgen {

// The absolute path of the file `path` stands for: its folder resolved, and its own name followed
// while it is a symbolic link, whether or not the link's target is there. An error for a loop of
// links.
Result<std::filesystem::path> ResolvedPath(const std::filesystem::path& path);

// `a` and `b` stand for the same file: the same device and inode when both are there, or the
// same resolved path (one or both not there yet).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vampires::vampgen
