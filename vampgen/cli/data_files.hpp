#pragma once
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace vampires::vampgen {

// The explorers' four data files, computed and written into `dir`: "vamp6gph.dat",
// "vamp8gph.dat", "vamp10gh.txt" and "vab10000.txt". Pairs have fangs a < b, not both ending in
// 0, ordered by product, then first fang. Each file is written beside its final name and renamed
// into place, so a failed run leaves no half-written file. An error names what failed.
Status WriteDataFiles(const std::filesystem::path& dir, int threads);

}  // namespace vampires::vampgen
