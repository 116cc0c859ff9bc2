#include "vampgen/run/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vampires::vampgen {
namespace {

// ".NAME.vampgen-XXXXXX": hidden, and told apart from anything not ours by the marker.
std::string TemporaryPrefix(const std::filesystem::path& path) {
  std::string prefix = ".";
  prefix += path.filename().string();
  prefix += ".vampgen-";
  return prefix;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

Error Failure(const std::string& what, const std::filesystem::path& path, int error) {
  std::string text = what;
  text += ' ';
  text += path.string();
  text += ": ";
  text += std::strerror(error);
  return Error{text};
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// How much of a file named as a temporary is read to tell whether it is one.
constexpr std::size_t kRecognisedBytes = 4096;

}  // namespace

Result<HeldFile> ReplaceFileAtomically(const std::filesystem::path& path,
                                       const std::string& content) {
  std::string name = (FolderOf(path) / TemporaryPrefix(path)).string();
  name += "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  HeldFile file(::mkostemp(buffer.data(), O_CLOEXEC));
  if (file.get() < 0) return Failure("cannot write", path, errno);
  const std::filesystem::path temporary(buffer.data());
  // Held while the file lives in this process: RemoveStaleTemporaries leaves a file alone while
  // its writer lives, and the caller may keep holding the new file after the rename.
  ::flock(file.get(), LOCK_EX);
  auto fail = [&](const std::string& what, const std::filesystem::path& named) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure(what, named, error);
  };
  if (::fchmod(file.get(), 0644) != 0 || !WriteAll(file.get(), content) ||
      ::fsync(file.get()) != 0) {
    return fail("cannot write", path);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
  HeldFile folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || ::fsync(folder.get()) != 0) {
    return Failure("cannot make the new file durable in", FolderOf(path), errno);
  }
  return file;
}

bool IsTemporaryOf(const std::filesystem::path& path, const std::filesystem::path& candidate) {
  const std::string prefix = TemporaryPrefix(path);
  const std::string name = candidate.filename().string();
  return FolderOf(path) == FolderOf(candidate) && name.starts_with(prefix) &&
         name.size() == prefix.size() + 6;
}

void RemoveStaleTemporaries(const std::filesystem::path& path,
                            const std::function<bool(std::string_view)>& isOurs) {
  const std::string prefix = TemporaryPrefix(path);
  // Every step on the folder opened once, so that no link swapped in for a name leads elsewhere.
  const HeldFile folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    // Never through a link, never a FIFO waited on.
    const HeldFile file(::openat(folder.get(), name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    if (file.get() < 0 || ::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    // Another name leads to it: it is someone's file, whatever it holds.
    if (held.st_nlink != 1) continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer lives
    std::string head(kRecognisedBytes, '\0');
    const ssize_t n = ::pread(file.get(), head.data(), head.size(), 0);
    if (n < 0) continue;
    head.resize(static_cast<std::size_t>(n));
    if (!isOurs(head)) continue;
    struct stat named {};
    if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != held.st_dev || named.st_ino != held.st_ino)
      continue;  // replaced meanwhile
    ::unlinkat(folder.get(), name.c_str(), 0);
  }
}

}  // namespace vampires::vampgen
