#pragma once
// Files replaced whole or not at all: the content goes to a temporary file of a unique name in the
// same folder, is synced, and is renamed over the old file; the folder is synced after, so that the
// rename survives a crash too. A run killed before its rename leaves only its temporary file,
// which the next write into that folder clears away once it sees that it is one: named as ours,
// holding what such a file holds, no link, with no other name, and held by no writer.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "vampgen/run/held_file.hpp"

namespace vampires::vampgen {

// Replaces `path` with `content`; an error names the file. The new file comes back open and
// locked (flock), for a caller that holds it as long as it is its own.
Result<HeldFile> ReplaceFileAtomically(const std::filesystem::path& path,
                                       const std::string& content);

// The temporary files of `path` left by writers that died: regular files named as ours, whose
// first bytes `isOurs` takes for those of a file such a writer writes, with no other name, no
// link, and whose writer no longer holds their lock. Anything else is left alone, and no link is
// followed into a delete.
void RemoveStaleTemporaries(const std::filesystem::path& path,
                            const std::function<bool(std::string_view head)>& isOurs);

// Whether `candidate` is named as a temporary file of `path` is (both resolved the same way): such
// a file is cleared away once no writer holds it, so nothing else may be kept under that name.
bool IsTemporaryOf(const std::filesystem::path& path, const std::filesystem::path& candidate);

}  // namespace vampires::vampgen
