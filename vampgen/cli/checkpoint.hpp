#pragma once
// A search's finished work on disk, so that a stopped run can resume: which run it belongs to,
// where the work stopped, the counts so far. Written whole to a temporary file, synced, then
// renamed over the old one, so a kill at any moment leaves either the old or the new checkpoint.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vampires::vampgen {

struct Checkpoint {
  std::string run;         // what was asked for, e.g. "digits=12 range=...": must match to resume
  std::uint64_t next = 0;  // every product below this is done
  std::uint64_t numbers = 0;
  std::uint64_t pairs = 0;
  std::uint64_t tested = 0;       // candidate pairs tested
  std::uint64_t outputBytes = 0;  // bytes of --output written for that work
  friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

// The checkpoint text, with a check sum over it so that a damaged file is refused.
std::string FormatCheckpoint(const Checkpoint& checkpoint);
// nullopt when the text is not a whole, undamaged checkpoint.
std::optional<Checkpoint> ParseCheckpoint(const std::string& text);

// Replaces `path` with the checkpoint atomically and durably; an error message, or "".
std::string WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint);

struct LoadedCheckpoint {
  std::optional<Checkpoint> checkpoint;  // none: no file, a fresh start
  std::string error;                     // the file is there but cannot be trusted or read
};
LoadedCheckpoint ReadCheckpoint(const std::filesystem::path& path);

}  // namespace vampires::vampgen
