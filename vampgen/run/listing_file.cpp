#include "vampgen/run/listing_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vampgen/run/file_kind.hpp"
#include "vampgen/run/resolved_path.hpp"

namespace vampires::vampgen {
namespace {

Error Failure(const std::string& what, const std::filesystem::path& path, int error) {
  return Error{what + " " + path.string() + ": " + std::strerror(error)};
}

Error NeedsRegularFile(const std::filesystem::path& path, mode_t mode) {
  return Error{"the output " + path.string() + " is " + KindOfFile(mode) +
               ", not a regular file: a listing with --checkpoint must go to a regular file, which "
               "is synced to disk before each checkpoint and carried on by a resume (a pipe or a "
               "device can be neither); give a file's name, or leave out --checkpoint"};
}

// Closes the descriptor unless it is handed on.
class OpenDescriptor {
 public:
  explicit OpenDescriptor(int fd) : fd_(fd) {}
  ~OpenDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Locks the open listing (flock) for the life of the run, so that no other run writes it through
// any name; a file that is no regular one (a pipe, a device) is not locked.
Status LockListing(int fd, const std::filesystem::path& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failure("cannot write", path, errno);
  if (!S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return Ok();
  if (errno == EWOULDBLOCK) return Error{InUseByAnotherRun("the output " + path.string())};
  return Failure("cannot lock", path, errno);
}

// Opens an existing regular file for reading and writing without waiting on anything else that
// may sit at `path` (a FIFO, a device), and without creating it unless `create`.
Result<int> OpenRegular(const std::filesystem::path& path, bool create) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return NeedsRegularFile(path, info.st_mode);
  const int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
  OpenDescriptor fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) return Failure("cannot write", path, errno);
  if (::fstat(fd.get(), &info) != 0) return Failure("cannot write", path, errno);
  if (!S_ISREG(info.st_mode)) return NeedsRegularFile(path, info.st_mode);
  if (Status locked = LockListing(fd.get(), path); !locked) return Error{locked.error()};
  if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    return Failure("cannot write", path, errno);
  return fd.release();
}

// The hash of the first `bytes` bytes of the open file, or an error when it holds fewer.
Result<ContentHash> HashPrefix(int fd, std::uint64_t bytes, const std::filesystem::path& path) {
  ContentHash hash;
  std::vector<char> buffer(1 << 20);
  ::posix_fadvise(fd, 0, static_cast<off_t>(bytes), POSIX_FADV_SEQUENTIAL);
  while (hash.Length() < bytes) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - hash.Length()));
    const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(hash.Length()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure("cannot read", path, errno);
    if (n == 0) break;
    hash.Add({buffer.data(), static_cast<std::size_t>(n)});
  }
  return hash;
}

}  // namespace

ListingFile::ListingFile(int fd, std::filesystem::path path)
    : fd_(fd), path_(std::move(path)) {
  const Result<std::filesystem::path> resolved = ResolvedPath(path_);
  resolved_ = resolved ? resolved->string() : std::filesystem::absolute(path_).string();
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
}

ListingFile::ListingFile(ListingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      resolved_(std::move(other.resolved_)),
      hash_(other.hash_) {}

ListingFile::~ListingFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status ListingFile::CheckPath(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return NeedsRegularFile(path, info.st_mode);
  return Ok();
}

Result<ListingFile> ListingFile::Create(const std::filesystem::path& path, bool forCheckpoint) {
  if (!forCheckpoint) {
    // As the shell's > does: whatever the file is, it is opened (waiting for a FIFO's reader); a
    // regular file is emptied once it is locked, never while another run holds it.
    OpenDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Failure("cannot write", path, errno);
    if (Status locked = LockListing(fd.get(), path); !locked) return Error{locked.error()};
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd.get(), 0) != 0)
      return Failure("cannot write", path, errno);
    return ListingFile(fd.release(), path);
  }
  Result<int> fd = OpenRegular(path, true);
  if (!fd) return Error{fd.error()};
  ListingFile file(*fd, path);
  if (::ftruncate(file.fd_, 0) != 0) return Failure("cannot write", path, errno);
  return file;
}

Result<ListingFile> ListingFile::Resume(const std::filesystem::path& path, const OutputMark& mark,
                                        std::uint64_t bytes, bool finished,
                                        const std::filesystem::path& checkpoint) {
  const std::string written = "the checkpoint " + checkpoint.string() + " was written for " +
                              mark.path + " (device " + std::to_string(mark.device) + ", inode " +
                              std::to_string(mark.inode) + ")";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    return Error{"the output " + path.string() + " is not there; " + written +
                 ", and without it the run cannot be resumed (give --output " + mark.path +
                 ", or another checkpoint file to start afresh)"};
  }
  Result<int> fd = OpenRegular(path, false);
  if (!fd) return Error{fd.error()};
  ListingFile file(*fd, path);
  const bool sameFile = file.device_ == mark.device && file.inode_ == mark.inode;
  // A file in the same place with the same bytes is the listing too: moved back with its
  // checkpoint, restored, or seen through another mount of a network file system.
  if (!sameFile && file.resolved_ != mark.path) {
    return Error{"the output " + path.string() + " is not the file of this run: " + written +
                 "; it is left as it is. Give --output " + mark.path +
                 ", or another checkpoint file to start afresh"};
  }
  if (::fstat(file.fd_, &info) != 0) return Failure("cannot read", path, errno);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  Result<ContentHash> hash = HashPrefix(file.fd_, bytes, path);
  if (!hash) return Error{hash.error()};
  if (size < bytes || hash->Length() != bytes || hash->Value() != mark.hash) {
    return Error{"the output " + path.string() + " has changed since the checkpoint " +
                 checkpoint.string() + " was written: its first " + std::to_string(bytes) +
                 " bytes are not the listing the checkpoint records" +
                 (size < bytes ? " (it holds only " + std::to_string(size) + ")" : "") +
                 "; it is left as it is, and the run cannot be resumed (remove the checkpoint, or "
                 "give another one, to start afresh)"};
  }
  // A finished run wrote nothing after its last checkpoint: bytes after those are someone else's.
  if (finished && size > bytes) {
    return Error{"the output " + path.string() + " has changed since the checkpoint " +
                 checkpoint.string() + " was written: it holds " + std::to_string(size - bytes) +
                 " bytes after the " + std::to_string(bytes) +
                 " of the finished listing; it is left as it is (remove the checkpoint, or give "
                 "another one, to start afresh)"};
  }
  if (::ftruncate(file.fd_, static_cast<off_t>(bytes)) != 0 ||
      ::lseek(file.fd_, static_cast<off_t>(bytes), SEEK_SET) < 0)
    return Failure("cannot resume the output", path, errno);
  file.hash_ = *hash;
  return file;
}

Status ListingFile::Write(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failure("cannot write", path_, n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  hash_.Add(text);
  return Ok();
}

Status ListingFile::Sync() {
  if (::fsync(fd_) != 0) return Failure("cannot write", path_, errno);
  return Ok();
}

OutputMark ListingFile::Mark() const {
  return OutputMark{device_, inode_, hash_.Value(), resolved_};
}

}  // namespace vampires::vampgen
