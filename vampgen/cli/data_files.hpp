#pragma once
#include <filesystem>
#include <string>

#include "common/result.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {

// The explorers' four data files (common/data_file_names.hpp names them), computed and written
// into `dir`. Pairs have fangs a < b, not both ending in 0, ordered by product, then first fang.
// Each file is written beside its final name and renamed into place, so a failed run leaves no
// half-written file. An error names what failed.
Status WriteDataFiles(const std::filesystem::path& dir, int threads, ScanKernel kernel);

}  // namespace vampires::vampgen
