#pragma once
// Files replaced whole or not at all: the content goes to a temporary file of a unique name in the
// same folder, is synced, and is renamed over the old file; the folder is synced after, so that the
// rename survives a crash too. A run killed before its rename leaves only its temporary file,
// which the next write into that folder clears away.
#include <filesystem>
#include <string>

namespace vampires::vampgen {

// Replaces `path` with `content`; an error message naming the file, or "".
std::string ReplaceFileAtomically(const std::filesystem::path& path, const std::string& content);

// The temporary files of `path` left by writers that died: regular files named as ours, whose
// writer no longer holds their lock. Anything else is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace vampires::vampgen
