/*
 * Finds the file a path leads to by following its last name link by link, with the folder resolved
 * anew each round, and compares two paths by device and inode, then by resolved path.
 */
#include "vampgen/run/resolved_path.hpp"

#include <sys/stat.h>

namespace vampires::vampgen {
namespace {

namespace fs = std::filesystem;

// As the kernel allows (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

}  // namespace

Result<fs::path> ResolvedPath(const fs::path& path) {
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  if (error) return Error{"cannot resolve " + path.string() + ": " + error.message()};
  // Rounds 0 to 40 follow up to 40 links and still leave one to look at the last target.
  for (int links = 0; links <= kMaxLinks; ++links) {
    const fs::path name = at.filename();
    // A folder's path ("x/..", "x/."): resolved as far as it is there.
    if (name.empty() || name == "." || name == "..") {
      const fs::path folder = fs::weakly_canonical(at, error);
      return error ? at.lexically_normal() : folder;
    }
    fs::path folder = fs::weakly_canonical(at.parent_path(), error);
    if (error) folder = at.parent_path().lexically_normal();
    at = folder / name;
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    const fs::path target = fs::read_symlink(at, error);
    if (error) return at;
    // A relative target starts from the link's own folder: /a/l pointing to ../b/f gives
    // /a/../b/f, whose folder the next round resolves.
    at = target.is_absolute() ? target : folder / target;
  }
  return Error{"cannot resolve " + path.string() + ": too many levels of symbolic links"};
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat first {}, second{};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
      first.st_dev == second.st_dev && first.st_ino == second.st_ino)
    return true;
  // A path that cannot be resolved matches nothing, not even itself.
  const Result<fs::path> resolvedA = ResolvedPath(a), resolvedB = ResolvedPath(b);
  return resolvedA && resolvedB && *resolvedA == *resolvedB;
}

}  // namespace vampires::vampgen
