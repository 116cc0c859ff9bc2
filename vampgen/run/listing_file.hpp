#pragma once
// The --output file of a search. A checkpointed run keeps its listing only in a regular file: the
// file is synced before each checkpoint that counts its bytes, and a resume checks that it is the
// very file the checkpoint names, holding the very bytes it covers, before it cuts it back to them
// and carries on. Without a checkpoint, any file will do (a pipe, a device), as with the shell's >.
// A regular file is locked (flock) while the run lives, so that no other run writes it through
// any name.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "vampgen/run/checkpoint.hpp"
#include "vampgen/run/content_hash.hpp"

namespace vampires::vampgen {

class ListingFile {
 public:
  // A fresh listing at `path`, created or emptied. `forCheckpoint`: the file must be a regular one,
  // checked before anything is emptied (a FIFO, a device or a socket is refused, never opened for
  // writing, never waited on).
  // The check Create makes for a checkpointed run, on its own: `path` is absent or a regular file.
  static Status CheckPath(const std::filesystem::path& path);
  static Result<ListingFile> Create(const std::filesystem::path& path, bool forCheckpoint);
  // The listing a checkpoint recorded, carried on: refused, and left exactly as it is, unless
  // `path` is the file `mark` names (the same file, or a file in the same place) and its first
  // `bytes` bytes hash as `mark` says; then cut back to those bytes. The listing of a `finished`
  // run must hold those bytes and no more. `checkpoint` names the checkpoint in the messages.
  static Result<ListingFile> Resume(const std::filesystem::path& path, const OutputMark& mark,
                                    std::uint64_t bytes, bool finished,
                                    const std::filesystem::path& checkpoint);

  ListingFile(ListingFile&& other) noexcept;
  ListingFile& operator=(ListingFile&&) = delete;
  ListingFile(const ListingFile&) = delete;
  ~ListingFile();

  Status Write(std::string_view text);
  // Every byte written on disk, before a checkpoint says it is.
  Status Sync();
  // The file as a checkpoint records it: what it is, where, and the hash of every byte written.
  OutputMark Mark() const;

 private:
  ListingFile(int fd, std::filesystem::path path);

  int fd_;
  std::filesystem::path path_;  // as given, for messages
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::string resolved_;  // absolute, as resolved at the start
  ContentHash hash_;
};

}  // namespace vampires::vampgen
