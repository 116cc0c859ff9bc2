#pragma once
// Files replaced whole or not at all: the content goes to a temporary file of a unique name in the
// same folder, is synced, and is renamed over the old file; the folder is synced after, so that the
// rename survives a crash too. A run killed before its rename leaves only its temporary file,
// which the next write into that folder clears away.
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace vampires::vampgen {

// Replaces `path` with `content`; an error names the file.
Status ReplaceFileAtomically(const std::filesystem::path& path, const std::string& content);

// The temporary files of `path` left by writers that died: regular files named as ours, whose
// writer no longer holds their lock. Anything else is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// Whether `candidate` is named as a temporary file of `path` is (both resolved the same way): such
// a file is cleared away once no writer holds it, so nothing else may be kept under that name.
bool IsTemporaryOf(const std::filesystem::path& path, const std::filesystem::path& candidate);

}  // namespace vampires::vampgen
