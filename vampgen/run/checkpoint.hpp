#pragma once
// A search's finished work on disk, so that a stopped run can resume: which run it belongs to,
// where the work stopped, the counts so far, and the listing file it wrote, named by identity and
// by the hash of its bytes, so that a resume carries on that file and no other. Written whole to a
// temporary file, synced, then renamed over the old one, so a kill at any moment leaves either the
// old or the new checkpoint.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "vampgen/run/held_file.hpp"

namespace vampires::vampgen {

// The --output file a checkpoint's listing went to, as it was when the checkpoint was written.
struct OutputMark {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t hash = 0;  // ContentHash of its first Checkpoint::outputBytes bytes
  std::string path;        // absolute, as resolved then
  friend bool operator==(const OutputMark&, const OutputMark&) = default;
};

struct Checkpoint {
  std::string run;         // what was asked for, e.g. "digits=12 range=...": must match to resume
  std::uint64_t next = 0;  // every product below this is done
  std::uint64_t numbers = 0;
  std::uint64_t pairs = 0;
  std::uint64_t tested = 0;          // candidate pairs tested
  std::uint64_t outputBytes = 0;     // bytes of --output written for that work
  std::optional<OutputMark> output;  // none: the run printed to standard output
  // Written by a vampgen that did not record its output file (format 1): it cannot vouch for one.
  bool outputUnknown = false;
  friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

// Checkpoints are a few hundred bytes; a longer file is not one, and is not read further.
inline constexpr std::size_t kMaxCheckpointBytes = 64 * 1024;

// The checkpoint text, with a check sum over it so that a damaged file is refused.
std::string FormatCheckpoint(const Checkpoint& checkpoint);
// nullopt when the text is not a whole, undamaged checkpoint.
std::optional<Checkpoint> ParseCheckpoint(const std::string& text);

// Replaces `path` with the checkpoint atomically and durably, first clearing away the temporary
// files of dead writers beside it (those that hold a checkpoint's text, and nothing else). The new
// file comes back open and locked: a run holds each checkpoint it writes while it is the one.
Result<HeldFile> WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint);

// An error when `path` is there but is not a regular file (a FIFO, a device, a folder): such a
// path is never read, locked beside or written. Checked before anything else touches it.
Status CheckCheckpointPath(const std::filesystem::path& path);

// The checkpoint file at `path`, open and locked (flock) for as long as the run holds it, so that
// no other run takes it through any name, hard links included; none (not open) when there is no
// file, a fresh start. An error when it is locked by another run, or is no regular file; `name`
// is the checkpoint as the user gave it, for the messages. Never blocks on a FIFO.
Result<HeldFile> HoldCheckpoint(const std::filesystem::path& path, const std::string& name);

// The checkpoint in the open file `fd`. An error when it cannot be read or trusted. Never reads
// past the size cap.
Result<std::optional<Checkpoint>> ReadOpenCheckpoint(int fd, const std::string& name);

// The checkpoint at `path`; nullopt when there is none (a fresh start). An error when the file is
// there but cannot be read or trusted. Never blocks on a FIFO, never reads past the size cap.
Result<std::optional<Checkpoint>> ReadCheckpoint(const std::filesystem::path& path);

// The refusal of a file (`what`: "the checkpoint NAME", "the output NAME") that a live run holds.
std::string InUseByAnotherRun(const std::string& what);

}  // namespace vampires::vampgen
