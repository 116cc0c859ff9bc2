#include "vampgen/run/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// Closes the descriptor (and so its lock) on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for the error close reports (a delayed write error shows there).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

Status ReplaceFileAtomically(const std::filesystem::path& path, const std::string& content) {
  std::string name = (FolderOf(path) / TemporaryPrefix(path)).string();
  name += "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  Descriptor file(::mkostemp(buffer.data(), O_CLOEXEC));
  if (file.get() < 0) return Failure("cannot write", path, errno);
  const std::filesystem::path temporary(buffer.data());
  // Held until the rename: RemoveStaleTemporaries leaves a file alone while its writer lives.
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
  file.Close();
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || ::fsync(folder.get()) != 0) {
    return Failure("cannot make the new file durable in", FolderOf(path), errno);
  }
  return Ok();
}

bool IsTemporaryOf(const std::filesystem::path& path, const std::filesystem::path& candidate) {
  const std::string prefix = TemporaryPrefix(path);
  const std::string name = candidate.filename().string();
  return FolderOf(path) == FolderOf(candidate) && name.starts_with(prefix) &&
         name.size() == prefix.size() + 6;
}

void RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::string prefix = TemporaryPrefix(path);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    Descriptor file(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
      continue;  // its writer lives
    ::unlink(entry.path().c_str());
  }
}

}  // namespace vampires::vampgen
